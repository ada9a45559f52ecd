#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;

// The designer's environment options, kept per user in the settings store under
// "Software\PYMEditeur"; the window's controls hold them for the designer windows, which read them
// whenever they need them.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget *Parent = nullptr);

    static QString Cle() { return QStringLiteral("Software\\PYMEditeur"); }
    // Minutes of each line of the delay list.
    static const QList<int> &Minutes();

    // Loads the store into the controls, writing the defaults of missing values first.
    void InitialiserOptions();
    void EnregistrerOptions();

    bool GrilleCentimetrique() const;
    bool GrilleMagnetique() const;
    bool EnregistrementAutomatique() const;
    bool AncrageComposantStyle() const;
    // The chosen line of the delay list, -1 when none.
    int LigneDelai() const;
    // The automatic-save interval in milliseconds (the first line's when no line is chosen).
    int IntervalleEnregistrement() const;
    bool Compression() const;
    bool Index() const;

    QCheckBox *CaseGrilleCentimetrique() const { return FGrilleCentimetrique; }
    QCheckBox *CaseGrilleMagnetique() const { return FGrilleMagnetique; }
    QCheckBox *CaseEnregistrementAutomatique() const { return FEnregistrementAuto; }
    QCheckBox *CaseAncrage() const { return FAncrage; }
    QComboBox *ListeMinutes() const { return FMinutes; }
    QCheckBox *CaseCompression() const { return FCompression; }
    QCheckBox *CaseIndex() const { return FIndex; }

    // Run after the options are saved (the designer re-arms its automatic-save timer).
    std::function<void()> SurEnregistrement;

    // Cancel writes nothing and puts the stored options back into the controls.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QCheckBox *FGrilleCentimetrique = nullptr;
    QCheckBox *FGrilleMagnetique = nullptr;
    QCheckBox *FEnregistrementAuto = nullptr;
    QCheckBox *FAncrage = nullptr;
    QComboBox *FMinutes = nullptr;
    QCheckBox *FCompression = nullptr;
    QCheckBox *FIndex = nullptr;
};
