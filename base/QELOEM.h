#pragma once

#include <QString>

// Texts in the OEM code page (850) carried as ANSI characters: each character of such a text is one
// OEM byte read as Windows-1252.
namespace QELOEM {

// `dst` becomes `src` read back from OEM bytes; every byte 0x80 becomes "€" (the converse of
// QELChaine::ConvertirEnOEM, which keeps "€" as itself). Always succeeds, whatever the length.
bool ConvertirEnChar(const QString &src, QString &dst);

} // namespace QELOEM
