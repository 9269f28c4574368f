#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/<area>/seeds/.

The seeds are committed; run this again only after changing it. Each target's
source file says how its input is laid out; the seeds follow that layout.
Files named crash-* beside them are inputs that once failed, kept as found.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data, crc=0xFFFF):
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def crc8(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) if crc & 0x80 else (crc << 1)
            crc &= 0xFF
    return crc


def frame(code, count, payload=b"", kind=1):
    body = bytes([kind, code, count]) + struct.pack("<H", len(payload)) + payload
    return b"\xA5\x4B" + body + struct.pack("<H", crc16(body))


def heartbeat():
    return frame(0, 0, b"", kind=2)


def legacy(code, value):
    return bytes([0xA5, 0x4C, code, value, crc8(bytes([code, value]))])


def floats(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def masked(code, mask, *values):
    return frame(code, 16 + len(values), struct.pack("<I", mask) + floats(*values))


# A session as the host sends it: thresholds, values, rewards, a round.
SESSION = (frame(168, 8, floats(10, 12, 8, 9, 1, 1, 1, 1)) + frame(130, 1) +
           frame(160, 4, floats(5.0, 50.0, 3.5, -3.0)) + heartbeat() + frame(145, 0) +
           masked(160, 9, 4.0, 0, 0, 7.5) + frame(176, 3, floats(0.5, 0.8, 1.0)) +
           frame(184, 1, floats(0.7)) + frame(223, 2, floats(0, 45.0)) +
           frame(191, 8, floats(*range(8))) + frame(130, 2) + frame(130, 7))
LEGACY = legacy(168, 60) + legacy(161, 200) + legacy(145, 0) + legacy(130, 9) + legacy(130, 64)
GARBAGE = (b"\x00\xA5\xA5\x4B\x01" + frame(162, 3, floats(1, 2, 3)) + b"\xA5\x4B\x01\xA0\x02\x08" +
           frame(145, 0) + frame(160, 2, floats(1)) + b"\xA5\x4C\x91\x00\x00" + legacy(145, 0))
BAD_CRC = frame(160, 1, floats(9.0))[:-1] + b"\x00" + frame(163, 1, floats(9.0))
# A header that claims more than arrives, and a frame inside those bytes.
FALSE_HEADER = b"\xA5\x4B\x01\xA0\x01\x00\x06" + frame(145, 0) + b"\x11\x22"


def write(area, name, data, folder_name="seeds"):
    folder = os.path.join(HERE, area, folder_name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def link_seeds():
    # First byte: piece size - 1 in the low six bits, 0x40 for legacy decoding.
    write("link", "session-whole", bytes([0x3F]) + SESSION)
    write("link", "session-bytewise", bytes([0x00]) + SESSION)
    write("link", "session-pieces-7", bytes([0x06]) + SESSION)
    write("link", "legacy-decoding", bytes([0x42]) + LEGACY + SESSION[:40])
    write("link", "garbage-between", bytes([0x04]) + GARBAGE)
    write("link", "bad-check", bytes([0x09]) + BAD_CRC)
    write("link", "false-header", bytes([0x02]) + FALSE_HEADER)


def stream_header(frames_mode, sizes):
    return bytes([(1 if frames_mode else 0) | ((len(sizes) - 1) << 1)] + [s - 1 for s in sizes])


def link_stream_seeds():
    write("link", "raw-session", stream_header(False, [64]) + SESSION, "stream-seeds")
    write("link", "raw-bytewise", stream_header(False, [1]) + SESSION[:80], "stream-seeds")
    write("link", "raw-uneven", stream_header(False, [3, 17, 1, 40]) + SESSION + LEGACY, "stream-seeds")
    write("link", "raw-garbage", stream_header(False, [5, 2]) + GARBAGE + BAD_CRC, "stream-seeds")
    write("link", "raw-false-header", stream_header(False, [4, 9]) + FALSE_HEADER, "stream-seeds")
    # Frames mode: records of (kind, fields) that the target turns into frames.
    records = (bytes([0, 168, 4]) + floats(10, 12, 8, 9) + bytes([0, 160, 2]) + floats(5, 50) +
               bytes([2]) + bytes([1, 145, 0]) + bytes([3, 5, 1, 2, 3, 4, 5]) +
               bytes([0, 160, 18]) + struct.pack("<I", 3) + floats(1, 2) + bytes([0, 130, 1]))
    write("link", "frames-uneven", stream_header(True, [2, 11, 1]) + records, "stream-seeds")
    write("link", "frames-bytewise", stream_header(True, [1]) + records, "stream-seeds")


def reader_header(frames_mode, specs):
    head = [(1 if frames_mode else 0) | ((len(specs) - 1) << 1)]
    for size, pause_ms in specs:
        head += [size - 1, pause_ms // 4]
    return bytes(head)


def frame_reader_seeds():
    records = (bytes([0, 168, 4]) + floats(10, 12, 8, 9) + bytes([4]) + bytes([0, 160, 2]) + floats(5, 50) +
               bytes([2]) + bytes([1, 145, 0]) + bytes([3, 5, 1, 2, 3, 4, 5]) +
               bytes([0, 160, 18]) + struct.pack("<I", 3) + floats(1, 2) + bytes([0, 130, 1]))
    write("link", "raw-session", reader_header(False, [(64, 20)]) + SESSION, "reader-seeds")
    write("link", "raw-garbage", reader_header(False, [(5, 0), (2, 100)]) + GARBAGE + BAD_CRC, "reader-seeds")
    # The false header's body stops coming: after the pause it is garbage.
    write("link", "raw-false-header-stalls", reader_header(False, [(9, 0), (4, 600)]) + FALSE_HEADER, "reader-seeds")
    write("link", "frames-steady", reader_header(True, [(2, 8), (11, 40), (1, 0)]) + records, "reader-seeds")
    write("link", "frames-with-pauses", reader_header(True, [(6, 0), (30, 520)]) + records, "reader-seeds")


SETTINGS = """# Kelvane settings, written by the configurator
render_system = opengl
display = windowed
display_size = 1024,768,0,0
window_width = 1024
window_height = 768
fsaa = no
sound = yes
fpslimit = 40
quality = high
wakes = on
water = reflectall
foliage = all
round_duration = 120
eeg_source = hovex
hovex_datafile =
legacy_compat = off
comm_port = 0
hostname = localhost
port = 5510
"""


def settings_seeds():
    write("settings", "configurator-file", SETTINGS)
    write("settings", "cr-only", SETTINGS.replace("\n", "\r"))
    write("settings", "crlf", SETTINGS.replace("\n", "\r\n"))
    write("settings", "edge-values",
          "fpslimit=25\nwindow_width = 1024 # wide\nhostname =  a = b  c \nsound = Yes\n"
          "quality = High\nport = 1\nport = 99999999999999999999\nwindow_height=4294967295\n"
          "water=murky\n\tfoliage\t=\ttrees\t\n=\n#=\nno equals here\n")
    write("settings", "binary", b"\x01\x02=\xff\x00q\rport\x00=7\n\xff\xfe=\xa5")


def playback_seeds():
    write("playback", "records", bytes([160, 255, 168, 128, 145, 0]))
    write("playback", "odd-byte", bytes([160, 255, 168, 128, 145, 0, 7]))
    write("playback", "name-text", bytes([128, 0, 0, 65, 0, 66, 0, 0, 128, 48]))
    write("playback", "one-byte", bytes([145]))
    write("playback", "round", bytes([130, 1, 161, 90, 169, 60, 130, 9, 145, 0, 130, 2, 0, 0, 130, 10]))


SCENE = """<?xml version="1.0"?>
<irr_scene>
\t<attributes>
\t\t<string name="Name" value="root" />
\t\t<colorf name="AmbientLight" value="0.3, 0.3, 0.3, 1.0" />
\t</attributes>
\t<node type="octTree">
\t\t<attributes>
\t\t\t<string name="Name" value="terrain" />
\t\t\t<vector3d name="Position" value="0.0, -20.0, 0.0" />
\t\t\t<string name="Mesh" value="terrain/meadow_lake.obj" />
\t\t</attributes>
\t\t<materials>
\t\t\t<attributes>
\t\t\t\t<enum name="Type" value="detail_map" />
\t\t\t\t<texture name="Texture1" value="materials/ground.png" />
\t\t\t</attributes>
\t\t</materials>
\t</node>
\t<node type="splineSceneNode">
\t\t<attributes>
\t\t\t<string name="Name" value="path" />
\t\t\t<string name="Filename" value="terrain/meadow_lake.ase" />
\t\t\t<bool name="Reverse Spline" value="false" />
\t\t</attributes>
\t</node>
\t<node type="fogSkybox"><attributes><string name="Name" value="sky &amp; fog" /></attributes></node>
</irr_scene>
"""

FONT = """<?xml version="1.0"?>
<font type="bitmap">
<Texture index="0" filename="trebuchet16.png" hasAlpha="true" />
<c c="A" r="0, 0, 9, 16" u="0" o="0" />
<c c="B" r="10, 0, 18, 16" u="0" o="1" />
<c c="&amp;" r="19, 0, 28, 16" u="-1" o="0" />
<c c="&#x3C;" r="29, 0, 36, 16" />
</font>
"""

TREE = """<?xml version="1.0"?>
<tree>
<levels><level radius="0.3" length="6" children="4" /><level radius="0.1" length="2" /></levels>
<leaves texture="materials/leaf.png" size="0.5" />
</tree>
"""


def xml_seeds():
    write("xml", "scene.irr", SCENE)
    write("xml", "font.xml", FONT)
    write("xml", "tree.xml", TREE)
    write("xml", "font-cut-short.xml", FONT[:150])
    write("xml", "scene-utf16.irr", b"\xff\xfe" + SCENE.replace('"1.0"?>', '"1.0" encoding="UTF-16"?>', 1).encode("utf-16-le"))
    # Well-formed, yet each ran the engine's reader off the end of its text.
    write("xml", "comment-with-angle.xml", "<a><!-- < --></a>")
    write("xml", "instruction-with-angle.xml", "<a><?pi > <x y?></a>")
    write("xml", "doctype-with-angles.xml", '<!DOCTYPE a [<!ENTITY e "<<<<">]><a/>')
    write("xml", "doctype.xml", '<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "x">]><a b="&e;">&e;<![CDATA[<]]><!-- c --></a>')


def course_seeds():
    write("course", "generated", "# Kelvane course meadow_lake\nterrain = meadow_lake.irr\n")
    write("course", "with-grass", "terrain = island_loop.irr\r\ngrass_texture = materials/grass2.png\r\n")
    write("course", "no-terrain", "# nothing but comments\rgrass_texture=\r")
    write("course", "twice", "terrain = a.irr # first\nterrain =  b c.irr  \nterrain\n= x\n")
    write("course", "binary", b"terrain=\x00\xff.irr\n\x00\x01=\x02")


def cube_obj():
    """A cube as the game's generator writes meshes: header, v, vt, vn, f v/t/n."""
    corners = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    lines = ["# Kelvane test cube", "# 8 vertices, 12 faces"]
    lines += ["v %.4f %.4f %.4f" % c for c in corners]
    lines += ["vt %.5f %.5f" % (i / 8.0, 1 - i / 8.0) for i in range(8)]
    lines += ["vn %.4f %.4f %.4f" % tuple(v / 1.7321 for v in c) for c in corners]
    for a, b, c, d in quads:
        for t in ((a, b, c), (a, c, d)):
            lines.append("f " + " ".join("%d/%d/%d" % (i + 1, i + 1, i + 1) for i in t))
    return "\n".join(lines) + "\n"


def mesh_seeds():
    cube = cube_obj()
    write("mesh", "cube.obj", cube)
    write("mesh", "cube-crlf.obj", cube.replace("\n", "\r\n"))
    write("mesh", "corner-forms.obj",
          "mtllib a.mtl\no thing\ng part\ns 1\nusemtl red\nv 0 0 0\nv 1 0 0 1\nv 0 1 0\nv 1 1 0\n"
          "vt 0 0\nvt 1\nvn 0 0 1\nf 1 2 3\nf 1/1 2/2 3/1\nf 1//1 2//1 3//1 4//1\nf -4/-2/-1 -3/-1/-1 -2/-2/-1\n"
          "l 1 2\np 3\nvp 0.5\n# 4 vertices, 4 faces\n")
    write("mesh", "material.mtl", "newmtl red\nNs 10\nKd 1 0 0\nKa 0.1 0.1 0.1\nd 0.5\nmap_Kd -bm 2 red.png\nillum 2\n")
    # Each of these once took the engine's reader past its buffers.
    write("mesh", "index-past-the-end.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9999999\n")
    write("mesh", "long-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 00000000000000000001 2 3\n")
    write("mesh", "empty-face.obj", "v 0 0 0\nf\n")
    write("mesh", "cut-short.obj", cube[: len(cube) // 2])
    write("mesh", "random-bytes.obj", bytes((i * 73 + 41) % 256 for i in range(200)))


def launch_seeds():
    # Words separated by NUL bytes, as in argv.
    write("launch", "host-start", b"-NEW\0COMM3\0PORT=6000\0ENET=192.168.1.4\0SECONDARY=800,600,1280,0")
    write("launch", "window", b"win\0-Win\0WINDOW\0COMM\0port=\0ENET=\0-\0--WIN")
    write("launch", "mixed-case", b"eNeT= host name \0Port=5511\0comm12\0secondary=1,2,3,4\0new")


if __name__ == "__main__":
    link_seeds()
    link_stream_seeds()
    frame_reader_seeds()
    settings_seeds()
    playback_seeds()
    xml_seeds()
    course_seeds()
    launch_seeds()
    mesh_seeds()
