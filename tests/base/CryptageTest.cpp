#include "base/CryptageAES.h"
#include "base/Encodage.h"
#include "base/Exception.h"
#include "base/MotDePasse.h"
#include "base/PrivateTemp.h"
#include "base/QELHachage.h"
#include "base/RegistryStore.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Holds a key handle for one test and releases it.
struct CleTest
{
    quint32 contexte = 0;
    quint32 cle = 0;
    explicit CleTest(const QString &texte) { CryptageAES::CreerCle(texte, contexte, cle); }
    ~CleTest() { CryptageAES::LibererCle(contexte, cle); }
};

} // namespace

TEST(MotDePasse, ScramblesAndUnscrambles)
{
    // "AB" is 0x41 0x42; with key 0x0F: 0x4E 0x4D; administrator key 0x0F >> 1 = 0x07: 0x46 0x45.
    EXPECT_EQ(CrypterMotDePasse(u"AB"_s, 0x0F), u"#4E4D"_s);
    EXPECT_EQ(CrypterMotDePasse(u"AB"_s, 0x0F, true), u"$4645"_s);
    EXPECT_EQ(DecrypterMotDePasse(u"#4E4D"_s, 0x0F), u"AB"_s);
    EXPECT_EQ(DecrypterMotDePasse(u"$4645"_s, 0x0F), u"AB"_s);

    const QString motsDePasse[] = {u"s3cr€t élève"_s, u"x"_s, u"MDP_ADMIN_VIDE"_s};
    for (const QString &mdp : motsDePasse)
        for (quint8 cle : {quint8(0), quint8(0x5A), quint8(0xFF)}) {
            EXPECT_EQ(DecrypterMotDePasse(CrypterMotDePasse(mdp, cle), cle), mdp) << mdp.toStdString();
            const QString admin = CrypterMotDePasse(mdp, cle, true);
            EXPECT_TRUE(admin.startsWith(u'$'));
            if (mdp != u"MDP_ADMIN_VIDE"_s) {
                EXPECT_EQ(DecrypterMotDePasse(admin, cle), mdp);
            }
        }

    // Empty passwords.
    EXPECT_EQ(CrypterMotDePasse(QString(), 0x21), u"#"_s);
    EXPECT_EQ(DecrypterMotDePasse(u"#"_s, 0x21), QString());
    const QString adminVide = CrypterMotDePasse(QString(), 0x21, true);
    EXPECT_EQ(adminVide.size(), 1 + 2 * 14);
    EXPECT_EQ(DecrypterMotDePasse(adminVide, 0x21), QString());

    // Stored unscrambled, and a trailing lone digit.
    EXPECT_EQ(DecrypterMotDePasse(u"motdepasse"_s, 0x21), u"motdepasse"_s);
    EXPECT_EQ(DecrypterMotDePasse(u"#4E4D4"_s, 0x0F), u"AB"_s);
}

TEST(MotDePasse, KeysComeFromTheMachineSettings)
{
    const quint8 collaborateur = CleMotDePasse(cmpCollaborateur), document = CleMotDePasse(cmpDocumentSigne);
    EXPECT_NE(collaborateur, document);

    const QString machine = PrivateTemp::Folder() + u"/machine.ini"_s;
    {
        QSettings fichier(machine, QSettings::IniFormat);
        const QString cle = u"Software/VIMEL-TURSK/Global/(valeurs)/"_s;
        fichier.setValue(cle + u"size"_s, 2);
        fichier.setValue(cle + u"1/Nom"_s, u"CleMotDePasse"_s);
        fichier.setValue(cle + u"1/Type"_s, u"REG_DWORD"_s);
        fichier.setValue(cle + u"1/Donnee"_s, 51);
        fichier.setValue(cle + u"2/Nom"_s, u"CleMotDePasseDocument"_s);
        fichier.setValue(cle + u"2/Type"_s, u"REG_SZ"_s);
        fichier.setValue(cle + u"2/Donnee"_s, u"999"_s); // not a byte: the default stays
    }
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(u"FichierRegistreMachine"_s, machine);
    EXPECT_EQ(CleMotDePasse(cmpCollaborateur), 51);
    EXPECT_EQ(CleMotDePasse(cmpDocumentSigne), document);
}

// Vectors made with the openssl command line:
//   k=$(printf '%s' KEY | iconv -t UTF-16LE | openssl dgst -sha256 -binary | head -c16 | xxd -p)
//   printf '%s' TEXT | iconv -t UTF-16LE | openssl enc -aes-128-cbc -K $k -iv 00..00 -base64 -A
TEST(CryptageAES, Aes128MatchesOpenSslVectors)
{
    const QString cleTexte = u"CleSecrete123456"_s;
    const struct
    {
        QString clair;
        QString chiffre;
    } cas[] = {
        {u"a"_s, u"6UkxV+sbIufIFS+oUbguGw=="_s},
        {u"abcdefgh"_s, u"OmJitVPHN6AVvmQqNOa+MowRrwNBeW/Ro9dzMJOke4o="_s},
        {u"SELECT * FROM T WHERE NOM='Éric'"_s,
         u"RJgtHw2qe8pERFDB1o5MM4JJJq7x9s06sYckOdWtI6jwlE/PdJlrrZtRf0bxz8E+scJm7cRgAp73Yuob6G3QNjyeAHRdcUxvZiKtRuT7iAo="_s},
        {u"Héllo wörld €"_s, u"mb9CT2aTGg/XTa50HkJDESbcHsFsbGKc3fPppbYx+mE="_s},
    };
    CleTest poignee(cleTexte);
    for (const auto &c : cas) {
        EXPECT_EQ(CryptageAES::Encrypter(cleTexte, c.clair), c.chiffre) << c.clair.toStdString();
        EXPECT_EQ(CryptageAES::Encrypter(poignee.cle, c.clair), c.chiffre);
        EXPECT_EQ(CryptageAES::Decrypter(cleTexte, c.chiffre), c.clair);
        EXPECT_EQ(CryptageAES::Decrypter(poignee.cle, c.chiffre), c.clair);
    }
    // Sizes: 1 character is one block, 8 characters (16 bytes) two.
    EXPECT_EQ(CryptageAES::Encrypter(cleTexte, u"a"_s).size(), 24);
    EXPECT_EQ(CryptageAES::Encrypter(cleTexte, u"abcdefgh"_s).size(), 44);

    // Empty text: nothing under a key text, one padding block under a handle.
    EXPECT_EQ(CryptageAES::Encrypter(cleTexte, QString()), QString());
    EXPECT_EQ(CryptageAES::Decrypter(cleTexte, QString()), QString());
    EXPECT_EQ(CryptageAES::Encrypter(poignee.cle, QString()), u"NWTjyZrKgSOy0lJvTV2JBw=="_s);
    EXPECT_EQ(CryptageAES::Decrypter(poignee.cle, u"NWTjyZrKgSOy0lJvTV2JBw=="_s), QString());

    EXPECT_EQ(CryptageAES::EncrypterAES128Url(poignee.cle, u"abcdefgh"_s),
              u"OmJitVPHN6AVvmQqNOa-MowRrwNBeW_Ro9dzMJOke4o="_s);

    // A long text with every kind of character round-trips.
    QString long_;
    for (int i = 0; i < 5000; ++i)
        long_ += QChar(char16_t(i * 37 % 0xD000 + 1));
    EXPECT_EQ(CryptageAES::Decrypter(poignee.cle, CryptageAES::Encrypter(poignee.cle, long_)), long_);
}

TEST(CryptageAES, DoubleEncryptionMatchesOpenSsl)
{
    // openssl enc under the first key piped into openssl enc under the second key.
    CleTest fixe(u"CleFixe000000001"_s), uuid(u"CleUuid000000002"_s);
    const QString chiffre = CryptageAES::EncrypterDouble(fixe.cle, uuid.cle, u"abcdefgh"_s);
    EXPECT_EQ(chiffre, u"5W13sij37w+jv0lNMU0B3Xjq9jPZJqTq71Dhr8sLuG/1/GoPRIhdzopXFJ+wE5KC"_s);
    EXPECT_EQ(chiffre.size(), 64);
    EXPECT_EQ(CryptageAES::EncrypterDouble(fixe.cle, uuid.cle, u"SELECT 1"_s),
              u"f0d8r1ZKyxxeC6vlTFstiAvjUqvTHOa2dvlmkNVgun6/o4pxqtgplbFfLLiBs9l2"_s);
    EXPECT_EQ(CryptageAES::EncrypterDouble(fixe.cle, uuid.cle, QString()), QString());
}

TEST(CryptageAES, FailuresRaise)
{
    CleTest a(u"cle A"_s), b(u"cle B"_s);
    const QString chiffre = CryptageAES::Encrypter(a.cle, u"texte secret"_s);
    EXPECT_THROW(CryptageAES::Decrypter(b.cle, chiffre), EOSError); // wrong key: bad padding
    EXPECT_THROW(CryptageAES::Decrypter(a.cle, u"pas du base64 !"_s), EOSError);
    EXPECT_THROW(CryptageAES::Decrypter(a.cle, u"QUJD"_s), EOSError); // 3 bytes, not a block
    EXPECT_THROW(CryptageAES::Decrypter(a.cle, QString()), EOSError);
    EXPECT_THROW(CryptageAES::Decrypter(u"cle"_s, u"%%%"_s), EOSError);
    EXPECT_THROW(WinCrypt::CryptAcquireContext(1), EOSError);

    quint32 contexte = 0, cle = 0;
    CryptageAES::CreerCle(u"x"_s, contexte, cle);
    CryptageAES::LibererCle(contexte, cle);
    EXPECT_THROW(CryptageAES::Encrypter(cle, u"x"_s), EOSError);
    EXPECT_THROW(WinCrypt::AES128_DeriveKeyFromPassword(contexte, u"x"_s), EOSError);
    CryptageAES::LibererCle(contexte, cle); // twice is harmless
}

// openssl enc -aes-256-ecb -nopad -K <key block> over the zero-padded Windows-1252 text.
TEST(CryptageAES, Aes256HexMatchesOpenSsl)
{
    const struct
    {
        QString cle, clair, chiffre;
    } cas[] = {
        // A 16-character key fills the key block with its first 8 characters' UTF-16LE bytes.
        {u"Cle16Caracteres!"_s, u"Bonjour le monde, ça va ?"_s,
         u"19000000DF8F98552493B7A789E6396BDA6A9EA0C65E8FCD5BC5D2076480FD0D14A49F2A"_s},
        {u"k"_s, u"0123456789ABCDEF"_s, u"10000000074E07C683B87101EA622C2F06688292"_s},
        {u"UneCleDePlusDeTrenteDeuxCaracteres!!"_s, u" x "_s, u"03000000DC385EBF0AB014E45AB972086B1DB633"_s},
        {u"k"_s, QString(), u"00000000"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(CryptageAES::EncrypterAES(c.cle, c.clair), c.chiffre) << c.clair.toStdString();
        EXPECT_EQ(CryptageAES::DecrypterAES(c.cle, c.chiffre), c.clair.trimmed());
    }
    EXPECT_EQ(CryptageAES::DecrypterAES(u"k"_s, u"10000000074e07c683b87101ea622c2f06688292"_s),
              u"0123456789ABCDEF"_s);
    try {
        CryptageAES::DecrypterAES(u"k"_s, u"10000000074E07C683"_s);
        FAIL();
    } catch (const EOSError &e) {
        EXPECT_EQ(e.Message(), u"Invalid buffer size for decryption"_s);
    }
    EXPECT_THROW(CryptageAES::DecrypterAES(u"k"_s, u"1000000G"_s), EConvertError);
    EXPECT_THROW(CryptageAES::DecrypterAES(u"k"_s, u"100"_s), EConvertError);
}

TEST(CryptageAES, Base64AndRandomBytes)
{
    const QByteArray octets("\x00\xFF\xFE texte", 9);
    EXPECT_EQ(CryptageAES::Base64_Decode(CryptageAES::Base64_Encode(octets)), octets);
    EXPECT_EQ(CryptageAES::Base64_Encode("ab?>"), u"YWI/Pg=="_s);
    EXPECT_THROW(CryptageAES::Base64_Decode(u"é=="_s), EConvertError);

    const QByteArray a = CryptageAES::OctetsAleatoires(32), b = CryptageAES::OctetsAleatoires(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_TRUE(CryptageAES::OctetsAleatoires(0).isEmpty());
}

TEST(QELHachage, Md5MatchesOpenSsl)
{
    // printf '%s' TEXT | openssl md5
    EXPECT_EQ(QELHachage::MD5(u"Bonjour"_s), u"ebc58ab2cb4848d04ec23d83f7ddf985"_s);
    EXPECT_EQ(QELHachage::MD5(QString()), u"d41d8cd98f00b204e9800998ecf8427e"_s);
    EXPECT_EQ(QELHachage::MD5(u"élève"_s), u"6d48e80117e1db8c706ad85df72098c2"_s);
}

TEST(UTF8, ToUnicodeAndConvertirEnChaine)
{
    const QByteArray source = u"été"_s.toUtf8(); // 5 bytes, 3 characters
    QChar tampon[8];
    EXPECT_EQ(UTF8::ToUnicode(tampon, 8, nullptr, 4), 0u);
    EXPECT_EQ(UTF8::ToUnicode(nullptr, 0, source.constData(), source.size()), 3u);
    EXPECT_EQ(UTF8::ToUnicode(tampon, 8, source.constData(), source.size()), 3u);
    EXPECT_EQ(QString(tampon, 3), u"été"_s);
    // Zero-terminated source: the terminator is counted and written.
    EXPECT_EQ(UTF8::ToUnicode(tampon, 8, source.constData(), -1), 4u);
    EXPECT_EQ(tampon[3], QChar(0));
    // A full buffer gives its last slot to the terminator.
    EXPECT_EQ(UTF8::ToUnicode(tampon, 2, source.constData(), source.size()), 2u);
    EXPECT_EQ(tampon[0], u'é');
    EXPECT_EQ(tampon[1], QChar(0));

    // Any length converts whole (the old fixed buffer emptied or cut long texts).
    for (qsizetype n :
         {qsizetype(0), qsizetype(16384), qsizetype(16385), qsizetype(16386), qsizetype(100000)}) {
        const QString texte(n, u'€');
        EXPECT_EQ(UTF8::ConvertirEnChaine(texte.toUtf8()), texte) << n;
    }
    EXPECT_EQ(UTF8::ConvertirEnChaine(source, 2), u"é"_s);
}

TEST(UTF8, DecoderRepairsDoubleDecodedText)
{
    const struct
    {
        QString avant, apres;
    } cas[] = {
        {u"\u00C3\u00A9t\u00C3\u00A9"_s, u"été"_s},
        {u"\u00C3"_s, u"à"_s},
        {u"\u00C3\u00A7a co\u00C3\u00BBte 10 \u00E2\u00AC"_s, u"ça coûte 10 €"_s},
        {u"\u00C3\u2030t\u00C3\u00A9 \u00C3\u20AC"_s, u"Été À"_s},
        // The lone U+00C5 runs first, so its pair with U+2019 is never met again.
        {u"\u00C5\u2019uvre \u00C5uf"_s, u"œ\u2019uvre œuf"_s},
        {u"N\u00C2\u00B0 \u00C3,"_s, u"N° Â"_s},
        {u"texte sain"_s, u"texte sain"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(UTF8::Decoder(c.avant), c.apres) << c.avant.toStdString();
}

TEST(JSONEncoder, EscapesIntoValidJson)
{
    EXPECT_EQ(JSONEncoder::Encoder(u"a\r\nb\rc\nd"_s), u"a\\nb\\nc\\nd"_s);
    const QString sql = u"SELECT \"a\\b\"\tFROM T WHERE X='\x01'"_s;
    EXPECT_EQ(JSONEncoder::Encoder(sql), u"SELECT \\\"a\\\\b\\\"\\tFROM T WHERE X='\\u0001'"_s);
    // Any text becomes a string member that a JSON parser reads back.
    QString tout;
    for (char16_t c = 0; c < 0x80; ++c)
        tout += QChar(c);
    tout += u"é€"_s;
    const QByteArray corps = (u"{\"Sql\":\""_s + JSONEncoder::Encoder(tout) + u"\"}"_s).toUtf8();
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
    ASSERT_EQ(erreur.error, QJsonParseError::NoError) << erreur.errorString().toStdString();
    QString attendu = tout;
    attendu.replace(u'\r', u'\n');
    EXPECT_EQ(doc.object().value(u"Sql"_s).toString(), attendu);
}
