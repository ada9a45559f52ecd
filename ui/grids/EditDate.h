#pragma once

#include "base/DateSerial.h"

#include <QLineEdit>

// A date typed "dd/mm/yyyy" in overwrite mode, the slashes placed by the control; "00/00/0000"
// stands for no date.
class TEditDate : public QLineEdit
{
    Q_OBJECT

public:
    // What the box holds before anything is typed.
    static inline const QString MasqueVide = QStringLiteral("__/__/____");
    static inline const QString DateVide = QStringLiteral("00/00/0000");

    explicit TEditDate(QWidget *Parent = nullptr);

    // "00/00/0000" for no date (the empty mask, a blank text, the zero date), else the box's text.
    QString Text() const;
    void SetText(const QString &Valeur);
    // 0 when the text does not read as a date.
    TDateTime Date() const;
    void SetDate(TDateTime Valeur);
    // Completes the text from the mask; false, with the warning "Date incorrecte !", when it is
    // neither "00/00/0000" nor a date.
    bool Valider();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    int Curseur() const;
    void Placer(int Position);
    // Places a digit or "/" at the caret; false when it is refused.
    bool Taper(QChar Caractere);
    void Effacer();
    static QString Completer(const QString &Texte);
};
