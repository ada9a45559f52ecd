#pragma once

#include <QString>

// The reversible scrambling of passwords kept in settings, launch parameters and the signing
// client's password file: "#" (ordinary) or "$" (administrator), then two upper-case hex digits per
// ANSI byte XOR-ed with a one-byte key (the administrator form uses the key shifted right by one).
// It only keeps passwords out of plain sight; it is no encryption.

// Scrambles a password. An empty administrator password is stored as the scrambled
// "MDP_ADMIN_VIDE"; an empty ordinary one as "#" alone.
QString CrypterMotDePasse(const QString &MotDePasse, quint8 Cle, bool Administrateur = false);
// Unscrambles with the key used to scramble. A text that begins with neither "#" nor "$" was stored
// unscrambled and comes back unchanged.
QString DecrypterMotDePasse(const QString &Texte, quint8 Cle);

// The program's fixed scrambling keys, one per kind of stored password.
enum TCleMotDePasse {
    cmpCollaborateur, // collaborator passwords ("PASSCRYPTE=", the sign-in dialog)
    cmpDocumentSigne, // the signing client's password file, shared with that client
};

// The key byte of a kind. It comes from the settings (so that a deployment can change it together
// with its peers) and falls back to the program's default; it is never written to the log.
quint8 CleMotDePasse(TCleMotDePasse Nature);
