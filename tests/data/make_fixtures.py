#!/usr/bin/env python3
"""Writes the fixtures of this folder: files in the layouts other FidoNet software
writes, made by us so that the tests need nothing outside the repository.

Run it from this folder; it rewrites the .tic and .msg files byte for byte the same.
HELLO.ZIP is 3000 random bytes (CRC-32 F16F4D5F) and is kept as it is.
"""
import struct

CRLF = "\r\n"


def tic():
    lines = [
        "Created by HTick, written by Gabriel Plutzar",
        "File HELLO.ZIP",
        "Area TESTAREA",
        "Areadesc Test file echo",
        "Desc Hello test file",
        "From 2:250/1",
        "To 2:250/3",
        "Origin 2:250/1",
        "Size 3000",
        "Crc F16F4D5F",
        # A Path line with a Unix time, a date and "UTC" after the address.
        "Path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC htick/lnx 1.9 2023-01-05",
        "Seenby 2:250/1",
        "Seenby 2:250/2",
        "Seenby 2:250/3",
        "Pw uplinkpw",
    ]
    return "".join(line + CRLF for line in lines).encode("ascii")


def field(text, size, leftover=b""):
    """A NUL-ended header field; `leftover` stands after the NUL, as some tools leave
    the rest of an earlier, longer value there."""
    raw = text.encode("ascii") + b"\0" + leftover
    assert len(raw) <= size
    return raw + b"\0" * (size - len(raw))


def header(frm, to, subject, date, dest, orig, attr, tail, leftovers=(b"", b"", b"")):
    """The 190-byte stored-message header. `tail` is offsets 176-183: zones and points
    in one layout, two DOS date stamps in the other."""
    h = field(frm, 36, leftovers[0]) + field(to, 36, leftovers[1])
    h += field(subject, 72, leftovers[2]) + field(date, 20)
    dest_net, dest_node = dest
    orig_net, orig_node = orig
    h += struct.pack("<6H", 0, dest_node, orig_node, 0, orig_net, dest_net)
    h += tail + struct.pack("<3H", 0, attr, 0)
    assert len(h) == 190
    return h


def zone_layout_netmail():
    # Zones and points at 176-183, file attach (0x19), bytes left after the NULs.
    tail = struct.pack("<4H", 2, 2, 0, 0)
    h = header("Remote Sysop", "Test Sysop", "/bbs/cm/files/HELLO.ZIP",
               "22 Dec 26  16:49:48", (250, 1), (250, 2), 0x19, tail,
               (b"\x7f\0\0\xd5d`\xba", b"\0(\0\0\0000", b"\0\0\x5f\xbfeh\x9a\x7f"))
    text = ("\x01INTL 2:250/1 2:250/2\r\x01MSGID: 2:250/2.0 2aaa2c00\r"
            "Hello from crashwrite.\rSecond line.\r\0")
    return h + text.encode("ascii")


def date_layout_netmail():
    # Two DOS date stamps at 176-183, private, no NUL after the text.
    stamp = bytes([0x96, 0x5D, 0x14, 0x87])
    h = header("Remote Sysop", "Test Sysop", "Hello", "22 Dec 26  16:56:40",
               (250, 1), (250, 2), 0x0001, stamp + stamp)
    text = ("\x01INTL 2:250/1 2:250/2\r\x01MSGID: 2:250/2.0 2aabc800\r"
            "Hello from crashwrite.\rSecond line.\r")
    return h + text.encode("ascii")


def file_manager_reply():
    stamp = bytes([0x96, 0x5D, 0x14, 0x87])
    h = header("FileFix", "Node B", "Filefix reply: list request", "22 Dec 26  16:56:40",
               (250, 2), (250, 1), 0x0181, stamp + stamp)
    lines = [
        "\x01INTL 2:250/2 2:250/1", "\x01MSGID: 2:250/1 6b2aabc8",
        "\x01PID: htick/lnx 1.9 2023-01-05", "\x01FLAGS NPD",
        "Available fileareas for 2:250/2", "",
        '*S   TESTAREA ' + "." * 48 + ' "Test file echo"', "",
        "'*' = area is active", "'R' = area is readonly for you",
        "'W' = area is writeonly for you", "'M' = area is mandatory for you",
        "'S' = area is rescanable", "",
        " 1 area(s) available, 1 area(s) linked", "",
        "Following is the original message text", "-" * 38, "%list", "", "-" * 38, "",
        "--- htick/lnx 1.9 2023-01-05 areafix",
    ]
    return h + "".join(line + "\r" for line in lines).encode("ascii")


FIXTURES = {
    "tosser-downlink.tic": tic,
    "netmail-zone-layout.msg": zone_layout_netmail,
    "netmail-date-layout.msg": date_layout_netmail,
    "file-manager-reply.msg": file_manager_reply,
}

if __name__ == "__main__":
    for name, make in FIXTURES.items():
        with open(name, "wb") as out:
            out.write(make())
