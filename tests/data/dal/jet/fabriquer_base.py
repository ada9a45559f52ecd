#!/usr/bin/env python3
"""Writes base.mdb, base_mdp.mdb and base97.mdb, the small Access files the Jet engine's tests read.

The files are built byte by byte from the published Jet 4 and Jet 3 page layouts (the database
definition page, data pages holding rows from the end of the page, table-definition pages); no
Access or Windows program took part. Running the script again gives the same bytes.

base_mdp.mdb is the same base protected by a database password, base97.mdb the same again in the
Jet 3 format (2048-byte pages, texts in code page 1252) with a password.

Pages: 0 database definition, 1 usage maps of every table, 2 and 3 the catalogue (MSysObjects),
then a definition page and a data page for each of CLIENT and VERSION, and a definition page for
the empty table VIDE.
"""
import os
import struct

PAGE = 4096
JET3 = False  # Jet 3 (Access 97): 2048-byte pages, texts in code page 1252, one-byte offsets

BOOL, BYTE, INT, LONG, MONEY, FLOAT, DOUBLE, DATETIME, OLE, TEXT, MEMO = (
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0A, 0x0C)
FIXED_SIZE = {BOOL: 0, BYTE: 1, INT: 2, LONG: 4, MONEY: 8, FLOAT: 4, DOUBLE: 8, DATETIME: 8}


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def ucs2(text):
    return text.encode("utf-16-le")


def texte(text):
    return text.encode("cp1252") if JET3 else ucs2(text)


class Column:
    def __init__(self, name, kind, chars=0, auto=False):
        self.name, self.kind, self.chars, self.auto = name, kind, chars, auto
        self.fixed = kind in FIXED_SIZE

    @property
    def size(self):
        if self.kind == TEXT:
            return self.chars if JET3 else self.chars * 2
        return FIXED_SIZE.get(self.kind, 0)


class Table:
    def __init__(self, name, columns, rows, system=False):
        self.name, self.columns, self.rows, self.system = name, columns, rows, system
        offset = 0
        var = 0
        for number, col in enumerate(columns):
            col.number = number
            if col.fixed:
                col.fixed_offset = offset
                offset += FIXED_SIZE[col.kind]
                col.var_number = 0
            else:
                col.fixed_offset = 0
                col.var_number = var
                var += 1
        self.fixed_size = offset
        self.var_count = var


def encode_value(col, value):
    if col.kind == BYTE:
        return struct.pack("<B", value)
    if col.kind == INT:
        return struct.pack("<h", value)
    if col.kind == LONG:
        return struct.pack("<i", value)
    if col.kind == MONEY:
        return struct.pack("<q", value)  # ten-thousandths
    if col.kind == FLOAT:
        return struct.pack("<f", value)
    if col.kind in (DOUBLE, DATETIME):
        return struct.pack("<d", value)
    if col.kind == TEXT:
        return texte(value)
    if col.kind == MEMO:
        data = texte(value)
        return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data  # kept inline in the row
    if col.kind == OLE:
        return bytes(value)
    raise ValueError(col.kind)


def encode_row(table, values):
    cols = table.columns
    fixed = bytearray(table.fixed_size)
    var_data = bytearray()
    var_offsets = []
    mask = bytearray((len(cols) + 7) // 8)
    count = "<B" if JET3 else "<H"
    start_var = struct.calcsize(count) + table.fixed_size
    for col, value in zip(cols, values):
        present = value is not None
        if col.kind == BOOL:
            present = bool(value)  # a boolean's value is its bit of the mask
        elif col.fixed and present:
            data = encode_value(col, value)
            fixed[col.fixed_offset:col.fixed_offset + len(data)] = data
        if not col.fixed:
            var_offsets.append(start_var + len(var_data))
            if present:
                var_data += encode_value(col, value)
        if present:
            mask[col.number // 8] |= 1 << (col.number % 8)
    row = bytearray(struct.pack(count, len(cols))) + fixed + var_data
    if table.var_count:
        eod = start_var + len(var_data)
        for off in [eod] + list(reversed(var_offsets)):
            row += struct.pack(count, off)
        row += struct.pack(count, table.var_count)
    assert not JET3 or len(row) + len(mask) < 256  # longer Jet 3 rows need a jump table
    return bytes(row + mask)


def data_page(owner, rows):
    page = bytearray(PAGE)
    end = PAGE
    offsets = []
    for row in rows:
        end -= len(row)
        page[end:end + len(row)] = row
        offsets.append(end)
    header = struct.pack("<BBHI", 0x01, 0x01, 0, owner) + (b"" if JET3 else bytes(4))
    header += struct.pack("<H", len(rows))
    header += b"".join(struct.pack("<H", o) for o in offsets)
    page[0:len(header)] = header
    struct.pack_into("<H", page, 2, end - len(header))
    return bytes(page)


def definition_page(table, map_row, free_row):
    cols = table.columns
    body = bytearray()
    body += struct.pack("<I", 0)  # tdef_len, set below
    if not JET3:
        body += struct.pack("<I", 0)
    body += struct.pack("<I", len(table.rows))
    body += struct.pack("<I", (max((r[0] for r in table.rows), default=0) + 1) if cols[0].auto else 0)
    if not JET3:
        body += bytes([1 if cols[0].auto else 0, 0, 0, 0])
        body += struct.pack("<I", 0) + bytes(8)
    body += bytes([0x53 if table.system else 0x4E])
    body += struct.pack("<HHH", len(cols), table.var_count, len(cols))
    body += struct.pack("<II", 0, 0)  # no index
    body += struct.pack("<II", map_row, free_row)
    for col in cols:
        flags = (0x01 if col.fixed else 0) | 0x02 | (0x04 if col.auto else 0)
        misc = 0x0409 if col.kind in (TEXT, MEMO) else 0
        if JET3:
            entry = struct.pack("<BHHHHHHBHH", col.kind, col.number, col.var_number, col.number, misc, 0, 0,
                                flags, col.fixed_offset, col.size)
        else:
            entry = struct.pack("<BIHHHHHBBIHH", col.kind, 0, col.number, col.var_number, col.number, misc, 0,
                                flags, 0, 0, col.fixed_offset, col.size)
        assert len(entry) == (18 if JET3 else 25)
        body += entry
    for col in cols:
        name = texte(col.name)
        body += struct.pack("<B" if JET3 else "<H", len(name)) + name
    body += struct.pack("<H", 0xFFFF)
    struct.pack_into("<I", body, 0, len(body))
    page = bytearray(PAGE)
    header = struct.pack("<BBHI", 0x02, 0x01, PAGE - 8 - len(body), 0)
    page[0:8] = header
    page[8:8 + len(body)] = body
    return bytes(page)


def usage_map(pages):
    bitmap = bytearray(8)
    for p in pages:
        bitmap[p // 8] |= 1 << (p % 8)
    return bytes([0]) + struct.pack("<I", 0) + bytes(bitmap)


def header_page(password="", created=0.0):
    page = bytearray(PAGE)
    page[0:4] = bytes([0x00, 0x01, 0x00, 0x00])
    page[4:20] = b"Standard Jet DB\x00"
    page[0x14] = 0x00 if JET3 else 0x01
    plain = bytearray(126 if JET3 else 128)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)  # code page
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)  # no page encryption
    struct.pack_into("<H", plain, 0x6E - 0x18, 0x0409)  # sort order
    if JET3:  # the password as it is, on 20 bytes
        secret = texte(password).ljust(20, b"\0")
        plain[0x42 - 0x18:0x42 - 0x18 + 20] = secret
    else:
        struct.pack_into("<d", plain, 0x72 - 0x18, created)
        # The database password: UCS-2 on 40 bytes, masked by the whole days of the creation date.
        mask = struct.pack("<i", int(created // 1))
        secret = ucs2(password).ljust(40, b"\0")
        for i, b in enumerate(secret):
            plain[0x42 - 0x18 + i] = b ^ mask[i % 4]
    page[0x18:0x18 + len(plain)] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(plain))
    return bytes(page)


def serial(y, m, d, hh=0, nn=0, ss=0):
    import datetime
    days = (datetime.date(y, m, d) - datetime.date(1899, 12, 30)).days
    return days + (hh * 3600 + nn * 60 + ss) / 86400.0


def build(password="", created=0.0):
    client = Table("CLIENT", [
        Column("ID", LONG, auto=True),
        Column("CODE", TEXT, 10),
        Column("NOM", TEXT, 30),
        Column("ACTIF", BOOL),
        Column("SOLDE", MONEY),
        Column("TAUX", DOUBLE),
        Column("NB", INT),
        Column("OCTET", BYTE),
        Column("NAISSANCE", DATETIME),
        Column("NOTE", MEMO),
        Column("REEL", FLOAT),
    ], [
        [1, "C1", "O'Brien", True, 12345678, 0.055, -3, 200, serial(1980, 2, 29), "première note", 1.5],
        [2, "C2", "Dupont  ", False, -125000, None, None, 0, serial(2020, 12, 25, 10, 30, 0), None, None],
        [3, "C3", "Éloïse Ñ", True, 0, 1e-3, 32767, 255, serial(1899, 12, 30, 10, 30, 0),
         "ligne 1\r\nligne 2 ; \"guillemets\"", -2.25],
    ])
    version = Table("VERSION", [Column("VER_NUM", LONG)], [[1], [2], [5]])
    vide = Table("VIDE", [Column("A", TEXT, 5)], [])

    catalogue = Table("MSysObjects", [
        Column("Id", LONG),
        Column("Name", TEXT, 128),
        Column("Type", INT),
        Column("Flags", LONG),
        Column("LvProp", OLE),
    ], [], system=True)
    # name -> (definition page, data page or None)
    layout = [(catalogue, 2, 3), (client, 4, 5), (version, 6, 7), (vide, 8, None)]
    catalogue.rows = [[2, "MSysObjects", 1, -2147483646, None]] + [
        [tdef, t.name, 1, 0, None] for t, tdef, _ in layout[1:]]

    pages = {0: header_page(password, created)}
    maps = []
    for index, (table, tdef, data) in enumerate(layout):
        maps.append(usage_map([data] if data else []))
        maps.append(usage_map([]))
        pages[tdef] = definition_page(table, (1 << 8) | (2 * index), (1 << 8) | (2 * index + 1))
        if data:
            pages[data] = data_page(tdef, [encode_row(table, r) for r in table.rows])
    pages[1] = data_page(0, maps)
    return b"".join(pages[p] for p in range(max(pages) + 1))


def build_jet3(password):
    global JET3, PAGE
    JET3, PAGE = True, 2048
    try:
        return build(password)
    finally:
        JET3, PAGE = False, 4096


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "base.mdb"), "wb") as f:
        f.write(build())
    # The same base protected by the database password "Secret 1", created on 15/03/2023 at noon.
    with open(os.path.join(folder, "base_mdp.mdb"), "wb") as f:
        f.write(build("Secret 1", serial(2023, 3, 15, 12)))
    # The same base in the Jet 3 format, protected by the password "Mdp 97".
    with open(os.path.join(folder, "base97.mdb"), "wb") as f:
        f.write(build_jet3("Mdp 97"))
