#!/usr/bin/env python3
"""Writes the UTF-8 decoder fixtures of this folder: stress.txt (broken UTF-8 of the well-known
categories, no zero byte, ends with "THE END") and valid.txt (valid UTF-8 of 1- to 4-byte forms) with
valid.codepoints, the code points python3's strict UTF-8 codec decodes from it, in hex.
Run from this folder: python3 make_fixtures.py"""

sections = []

def add(title, *chunks):
    sections.append(b"\n== " + title.encode() + b" ==\n" + b" | ".join(chunks))

add("boundaries, first of each length",
    "\u0001".encode(), "\u0080".encode(), "\u0800".encode(), "\U00010000".encode())
add("boundaries, last of each length",
    "\u007f".encode(), "\u07ff".encode(), "\ufffd".encode(), "\U0010ffff".encode())
add("other boundaries", "\ud7ff".encode(), "\ue000".encode())
add("first possible 5- and 6-byte forms", b"\xf8\x88\x80\x80\x80", b"\xfc\x84\x80\x80\x80\x80")
add("last possible 5- and 6-byte forms", b"\xfb\xbf\xbf\xbf\xbf", b"\xfd\xbf\xbf\xbf\xbf\xbf")
add("beyond U+10FFFF", b"\xf4\x90\x80\x80", b"\xf7\xbf\xbf\xbf")
add("lone continuation bytes", bytes(range(0x80, 0xc0)))
add("lead bytes each followed by a blank",
    b" ".join(bytes([b]) for b in range(0xc0, 0x100)))
add("sequences missing the last byte",
    b"\xc0", b"\xe0\x80", b"\xf0\x80\x80", b"\xf8\x80\x80\x80", b"\xfc\x80\x80\x80\x80",
    b"\xdf", b"\xef\xbf", b"\xf7\xbf\xbf", b"\xfb\xbf\xbf\xbf", b"\xfd\xbf\xbf\xbf\xbf")
add("all of them concatenated",
    b"\xc0\xe0\x80\xf0\x80\x80\xf8\x80\x80\x80\xfc\x80\x80\x80\x80"
    b"\xdf\xef\xbf\xf7\xbf\xbf\xfb\xbf\xbf\xbf\xfd\xbf\xbf\xbf\xbf")
add("impossible bytes", b"\xfe", b"\xff", b"\xfe\xfe\xff\xff")
add("overlong slash", b"\xc0\xaf", b"\xe0\x80\xaf", b"\xf0\x80\x80\xaf",
    b"\xf8\x80\x80\x80\xaf", b"\xfc\x80\x80\x80\x80\xaf")
add("maximal overlong", b"\xc1\xbf", b"\xe0\x9f\xbf", b"\xf0\x8f\xbf\xbf",
    b"\xf8\x87\xbf\xbf\xbf", b"\xfc\x83\xbf\xbf\xbf\xbf")
add("overlong NUL", b"\xc0\x80", b"\xe0\x80\x80", b"\xf0\x80\x80\x80")
add("single surrogates", b"\xed\xa0\x80", b"\xed\xad\xbf", b"\xed\xae\x80", b"\xed\xaf\xbf",
    b"\xed\xb0\x80", b"\xed\xbe\x80", b"\xed\xbf\xbf")
add("paired surrogates", b"\xed\xa0\x80\xed\xb0\x80", b"\xed\xaf\xbf\xed\xbf\xbf")
add("noncharacters", b"\xef\xbf\xbe", b"\xef\xbf\xbf")
add("Latin-1 text", "caf\u00e9 cr\u00e8me br\u00fbl\u00e9e".encode("latin-1"))
add("truncated at the very end of a line", b"abc\xe2\x82")

with open("stress.txt", "wb") as f:
    f.write(b"UTF-8 decoder stress text" + b"".join(sections) + b"\nTHE END\n")

valid = ("ASCII: The quick brown fox jumps over the lazy dog 0123456789 ~!@#$%^&*()\n"
         "Deutsch: Gr\u00fcn \u00e4\u00f6\u00fc \u00c4\u00d6\u00dc \u00df\n"
         "Polski: \u0141\u00f3d\u017a \u017c\u00f3\u0142\u0107\n"
         "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac / \u0420\u0443\u0441\u0441\u043a\u0438\u0439 / "
         "\u05e2\u05d1\u05e8\u05d9\u05ea / \u0627\u0644\u0639\u0631\u0628\u064a\u0629\n"
         "\u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4 \u0e44\u0e17\u0e22 \u2708 \u00b0 \u2032 \u20ac\n"
         "\U0001f600 \U0001f6eb \U0001d11e \U00010000 \U0010fffd \ufffd \ud7ff \ue000 \u07ff \u0080 \u007f\n")
with open("valid.txt", "wb") as f:
    f.write(valid.encode("utf-8"))
with open("valid.codepoints", "w") as f:
    f.write(" ".join("%x" % ord(c) for c in open("valid.txt", "rb").read().decode("utf-8", "strict")) + "\n")
