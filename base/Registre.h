#pragma once

#include "base/Exception.h"
#include "base/RegistryStore.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

QEL_DECLARE_EXCEPTION(EGestionRegistre, Exception);

class TRegistryKey;

// One named value of a TRegistre, read and written as text, integer or boolean whatever its kind.
class TValReg
{
public:
    explicit TValReg(const QString &Nom)
        : FNom(Nom)
    {}
    virtual ~TValReg() = default;

    const QString &Nom() const { return FNom; }

    virtual QString AsString() const = 0;
    virtual void SetAsString(const QString &Valeur) = 0;
    virtual qint32 AsInteger() const = 0;
    virtual void SetAsInteger(qint32 Valeur) = 0;
    virtual bool AsBoolean() const = 0;
    virtual void SetAsBoolean(bool Valeur) = 0;
    // Writes the value under its name into an open key; false when the store refuses it.
    virtual bool EcrireDans(TRegistryKey &Cle) const = 0;

private:
    QString FNom;
};

class TValRegString : public TValReg
{
public:
    TValRegString(const QString &Nom, const QString &Valeur)
        : TValReg(Nom)
        , FValeur(Valeur)
    {}
    QString AsString() const override { return FValeur; }
    void SetAsString(const QString &Valeur) override { FValeur = Valeur; }
    // Raises EGestionRegistre when the text is not an integer.
    qint32 AsInteger() const override;
    void SetAsInteger(qint32 Valeur) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool Valeur) override;
    bool EcrireDans(TRegistryKey &Cle) const override;

private:
    QString FValeur;
};

class TValRegInteger : public TValReg
{
public:
    TValRegInteger(const QString &Nom, qint32 Valeur)
        : TValReg(Nom)
        , FValeur(Valeur)
    {}
    QString AsString() const override { return QString::number(FValeur); }
    // A text that is not an integer leaves the value as it was.
    void SetAsString(const QString &Valeur) override;
    qint32 AsInteger() const override { return FValeur; }
    void SetAsInteger(qint32 Valeur) override { FValeur = Valeur; }
    bool AsBoolean() const override { return FValeur != 0; }
    void SetAsBoolean(bool Valeur) override { FValeur = Valeur ? 1 : 0; }
    bool EcrireDans(TRegistryKey &Cle) const override;

private:
    qint32 FValeur;
};

// Stored as an integer 1 or 0, so it reads back as a TValRegInteger.
class TValRegBoolean : public TValReg
{
public:
    TValRegBoolean(const QString &Nom, bool Valeur)
        : TValReg(Nom)
        , FValeur(Valeur)
    {}
    QString AsString() const override;
    void SetAsString(const QString &Valeur) override;
    qint32 AsInteger() const override { return FValeur ? 1 : 0; }
    void SetAsInteger(qint32 Valeur) override { FValeur = Valeur != 0; }
    bool AsBoolean() const override { return FValeur; }
    void SetAsBoolean(bool Valeur) override { FValeur = Valeur; }
    bool EcrireDans(TRegistryKey &Cle) const override;

private:
    bool FValeur;
};

// The typed values of one key of the settings store, held in memory by a form: loaded, asked for by
// name with a default, changed and saved back.
class TRegistre : public QObject
{
public:
    explicit TRegistre(QObject *AOwner = nullptr);
    ~TRegistre() override;

    const QString &Chemin() const { return FChemin; }
    void SetChemin(const QString &Valeur) { FChemin = Valeur; }
    TRootKey RootKey() const { return FRootKey; }
    void SetRootKey(TRootKey Valeur) { FRootKey = Valeur; }

    // A value of exactly that name (case-sensitive) is held.
    bool Existe(const QString &Nom) const;
    // The value of that name; when missing, a value of the default's kind holding the default is added.
    // A value that exists keeps its own kind.
    TValReg &Champ(const QString &Nom, const QString &Defaut);
    TValReg &Champ(const QString &Nom, qint32 Defaut);
    TValReg &Champ(const QString &Nom, bool Defaut);
    TValReg &Champ(const QString &Nom, const char *Defaut) = delete; // would silently pick the boolean form

    // Replaces the held values by those of the key (created when missing); raises EGestionRegistre when
    // the key cannot be opened.
    void Charger();
    // Writes every held value into the key; raises EGestionRegistre when the key cannot be opened or a
    // value cannot be saved. Values no longer held are left in the store.
    void Enregistrer();

    int Count() const { return int(FValeurs.size()); }
    TValReg &Valeur(int Index) { return *FValeurs.at(size_t(Index)); }

private:
    int Chercher(const QString &Nom) const;
    TValReg &Ajouter(std::unique_ptr<TValReg> valeur);
    void Ouvrir(TRegistryKey &cle) const;

    QString FChemin;
    TRootKey FRootKey;
    std::vector<std::unique_ptr<TValReg>> FValeurs;
};
