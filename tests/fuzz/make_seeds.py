#!/usr/bin/env python3
"""Writes the hand-made seed corpora of the fuzz targets.

The structured targets read their input through FuzzInput (FuzzInput.cpp);
the helpers below write bytes in that layout, so the seeds start the fuzzers
on answers that are well formed. Files the fuzzers found later sit beside
these seeds under their own names and are not touched here.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# FuzzInput layout.
def byte(v):
    return bytes([v & 0xFF])


def u64(v):
    return struct.pack(">Q", v & 0xFFFFFFFFFFFFFFFF)


def real(v):
    return struct.pack(">d", v)


def text(s, limit=64):
    b = s.encode("utf-8") if isinstance(s, str) else s
    assert len(b) <= min(limit, 255)
    return byte(len(b)) + b


# Variant kinds, as FuzzInput::variant numbers them.
def v_text(s):
    return byte(0) + text(s)


def v_strings(a, b):
    return byte(1) + text(a) + text(b)


def v_bool(b):
    return byte(2) + byte(1 if b else 0)


def v_int64(n):
    return byte(5) + u64(n)


def v_uint64(n):
    return byte(6) + u64(n)


def v_double(d):
    return byte(7) + real(d)


def v_path(s):
    return byte(13) + text(s)


def v_wrapped(inner):
    return byte(15) + inner


def keyed_map(keys, entries):
    """entries: list of (key, encoded variant); key is a known key or a new text."""
    out = byte(len(entries) % (len(keys) + 3))
    for key, value in entries:
        if key in keys:
            out += byte(keys.index(key))
        else:
            out += byte(len(keys)) + text(key, 16)
        out += value
    return out


PROPERTY_KEYS = ["PlaybackStatus", "Metadata", "Position", "Rate", "CanPlay", "CanPause", "CanGoNext",
                 "CanGoPrevious", "CanSeek", "CanControl"]
METADATA_KEYS = ["mpris:trackid", "xesam:title", "xesam:artist", "xesam:album", "mpris:artUrl", "mpris:length"]
NOTIFICATION_KEYS = ["Player State", "Name", "Artist", "Album", "Total Time", "Duration", "Playback Position",
                     "Artwork URL"]
STATES = ["Playing", "Paused", "Stopped"]

# LRC.
write("lrc", "basic.lrc", "[ar:Band]\n[00:12.30]First line\n[00:15.05] Second line \n[01:02.5]Third\n")
write("lrc", "repeated-stamps.lrc", "[00:10.00][00:20.00]Chorus\n[00:15.00]Verse\n[00:20.00]Same time\n")
write("lrc", "edges.lrc", "[00:12.3x]a\n[00:12.1.2]b\n[00:.5]c\n[00::12]d\n[00:12:34]e\n[00:.]f\n[00:12\n"
      " [00:01]g\n[00:01.00] [00:02.00]x\n[00:05.00][xx]rest\n[00:12]\n")
write("lrc", "line-ends.lrc", "[00:01.00]one\r\n[00:02.00]two\r[00:03.00]three\n")
write("lrc", "huge-minutes.lrc", "[153722867280912930:00]x\n[-9223372036854775808:00]y\n[+1:+2.-3]z\n")
write("lrc", "graphemes.lrc", "[00:01.00]e\u0301 caf\u00e9\n[\u030100:02]no\n[00:03]\u3000wide\u3000\n")

# TTML.
write("ttml", "words.ttml", '<tt><body><div><p begin="00:01.5" end="00:04"><span begin="1.5s" end="2s">Hello</span> '
      '<span begin="2s" end="3.25s">world</span></p><p begin="1:02:03.25">Plain line</p></div></body></tt>')
write("ttml", "edges.ttml", '<tt><p>no begin</p><p begin="x">  \n  </p><p begin="12.5ms"><span begin="1">'
      'untimed</span></p><p begin="5"><span begin="1" end="2">out <span begin="3" end="4">in</span>'
      ' after</span></p><tt:p begin="1">prefixed</tt:p></tt>')
write("ttml", "malformed.ttml", '<tt><p begin="1">open')
write("ttml", "entities.ttml", '<?xml version="1.0"?><!DOCTYPE tt [<!ENTITY e "text">]><tt><p begin="1e3">&e; &amp;'
      ' &#x263A;</p></tt>')
write("ttml", "time-value.txt", "01:02:03.25s")

# Lyrics-API replies.
write("lyrics_reply", "exact.json", '{"id":1,"trackName":"Song","plainLyrics":"One\\nTwo",'
      '"syncedLyrics":"[00:01.00]One\\n[00:02.00]Two"}')
write("lyrics_reply", "nulls.json", '{"plainLyrics":null,"syncedLyrics":null,"instrumental":true}')
write("lyrics_reply", "wrong-types.json", '{"plainLyrics":12,"syncedLyrics":["[00:01]x"]}')
write("lyrics_reply", "search.json", '[{"plainLyrics":"A","syncedLyrics":"[00:03.00]A\\r\\n[00:01.00]B"},'
      '{"plainLyrics":"other"}]')
write("lyrics_reply", "not-objects.json", '[1,"two",{"plainLyrics":"three"}]')

# Artwork search replies: the album, then the body.
write("artwork_search", "two-results.bin", text("Second Album", 32) +
      b'{"resultCount":2,"results":[{"collectionName":"First","artworkUrl100":"https://a.example/100x100bb.jpg"},'
      b'{"collectionName":"The Second Album","artworkUrl100":"https://b.example/100x100bb.jpg"}]}')
write("artwork_search", "no-album.bin", text("", 32) +
      b'{"results":[{"artworkUrl100":"http://c.example/x/100x100.png"}]}')
write("artwork_search", "bad-results.bin", text("x", 32) + b'{"results":[{"artworkUrl100":5},7]}')
write("artwork_search", "empty.bin", text("x", 32) + b'{"results":[]}')

# Settings files.
write("settings_file", "all-types.json", '{"version":1,"values":{"a.bool":{"bool":true},"a.int":{"int":"-42"},'
      '"a.double":{"double":2.5},"a.string":{"string":"true"},"a.data":{"data":"AAEC"},'
      '"a.array":{"array":[{"int":"1"},{"string":"x"}]},"a.dict":{"dict":{"k":{"double":-0.0}}}}}')
write("settings_file", "one-bad-value.json", '{"version":1,"values":{"good":{"bool":false},"bad":{"int":"12x"},'
      '"also.good":{"string":"kept"}}}')
write("settings_file", "wrong-version.json", '{"version":2,"values":{}}')
write("settings_file", "not-json.json", "not json at all")
write("settings_file", "edges.json", '{"version":1,"values":{"big":{"int":"9223372036854775807"},'
      '"spaced":{"int":" 12 "},"b64":{"data":"@@@"},"two":{"bool":true,"int":"1"},"huge":{"double":1e308}}}')

# Listening statistics: day offset, limit, artist, then the stored records.
def stats(records, day_offset=0, limit=7, artist="Band"):
    return u64(day_offset & 0xFFFF) + byte(limit) + text(artist, 16) + records.encode("utf-8")


write("listening_stats", "week.bin", stats('[{"date":"2026-02-27","totalSeconds":600,"artists":{"Band":400,"Other":200}},'
      '{"date":"2026-02-28","totalSeconds":120,"artists":{"Band":120}},'
      '{"date":"2026-03-01","totalSeconds":30,"artists":{"Solo":30}}]'))
write("listening_stats", "extremes.bin", stats('[{"date":"2026-03-01","totalSeconds":1.7e308,"artists":{"A":1.7e308}},'
      '{"date":"2026-02-28","totalSeconds":1.7e308,"artists":{"A":1.7e308}},'
      '{"date":"not a date","totalSeconds":-1e300,"artists":{"B":-5}}]', limit=0))
write("listening_stats", "incomplete.bin", stats('[{"date":"2026-03-01","totalSeconds":"10","artists":{}}]'))
write("listening_stats", "far-future.bin", stats('[]', day_offset=0x7FFF, limit=11))

# Recently played: title, artist, source flag, then the stored tracks.
def history(tracks, title="New Song", artist="Band", spotify=False):
    return text(title, 16) + text(artist, 16) + byte(0 if spotify else 1) + tracks.encode("utf-8")


write("recently_played", "two.bin", history('[{"title":"Song","artist":"Band","album":"A","playedAt":794000000.5,'
      '"source":"spotify"},{"title":"Old","artist":"X","album":"","playedAt":-1e20,"source":"appleMusic"}]'))
write("recently_played", "same-as-first.bin", history('[{"title":"New Song","artist":"Band","album":"A",'
      '"playedAt":1,"source":"spotify"}]'))
write("recently_played", "thirteen.bin", history("[" + ",".join(
    '{"title":"T%d","artist":"A","album":"","playedAt":%d,"source":"spotify"}' % (i, i) for i in range(13)) + "]",
    spotify=True))
write("recently_played", "bad-entry.bin", history('[{"title":"T","artist":"A","album":"","playedAt":"now",'
      '"source":"spotify"}]', title="Not Playing"))


# Poll answers: flags (bit 0 Spotify, bit 1 the other player plays), the seek
# target, then NUL-separated answers.
def poll(answers, spotify=False, other=False, seek=30.0):
    return byte((1 if spotify else 0) | (2 if other else 0)) + real(seek) + b"\0".join(a.encode("utf-8")
                                                                                      for a in answers)


write("poll_answer", "music.bin", poll(["Song|||Band|||Album|||215.5|||12.25|||true|||4711",
                                        "Song|||Band|||Album|||215.5|||13.25|||false|||4711", "STOPPED"]))
write("poll_answer", "spotify.bin", poll(["Song|||Band|||Album|||215500|||12.25|||true|||https://i.example/a.jpg",
                                          "Next|||Band|||Album|||1e308|||1e308|||true|||"], spotify=True))
write("poll_answer", "numbers.bin", poll(["T|||A|||L|||nan|||inf|||true|||1", "T|||A|||L|||1e309|||-1e309|||true",
                                          "T|||A|||L|||0x10|||1,5|||true", "a|||b|||c|||1|||2"], seek=float("inf")))
write("poll_answer", "other-playing.bin", poll(["T|||A|||L|||10|||3|||false|||1"], other=True, seek=-5.0))

# Up-next and reaction answers: limit, the reaction answer, then up-next.
write("upnext_answer", "queue.bin", byte(10) + text("true|false", 24) +
      b"2|||Next Song|||Band###3|||After|||Other###x|||bad|||index###4|||short")
write("upnext_answer", "edges.bin", byte(0) + text(" true | true ", 24) +
      b"###+5|||A|||B|||extra######-1|||C|||D###99999999999999999999|||E|||F")
write("upnext_answer", "empty.bin", byte(3) + text("", 24))

# MPRIS properties: a map of the player's properties, then how the metadata
# is wrapped, then the metadata map.
def mpris(properties, metadata, wrapping=1):
    return keyed_map(PROPERTY_KEYS, properties) + byte(wrapping) + keyed_map(METADATA_KEYS, metadata)


TRACK = [("mpris:trackid", v_path("/org/mpris/MediaPlayer2/Track/1")), ("xesam:title", v_text("Song")),
         ("xesam:artist", v_strings("Band", "Guest")), ("xesam:album", v_text("Album")),
         ("mpris:artUrl", v_text("https://i.example/a.jpg")), ("mpris:length", v_int64(215000000))]
write("mpris_metadata", "playing.bin", mpris([("PlaybackStatus", v_text("Playing")), ("Position", v_int64(12000000)),
                                              ("Rate", v_double(1.0)), ("CanPlay", v_bool(True))], TRACK))
write("mpris_metadata", "wrapped.bin", mpris([("PlaybackStatus", v_wrapped(v_text("Paused"))),
                                              ("Rate", v_double(float("nan")))],
                                             [("xesam:title", v_wrapped(v_text("Song"))),
                                              ("mpris:length", v_double(1e300)),
                                              ("mpris:trackid", v_text("/org/mpris/MediaPlayer2/TrackList/NoTrack"))],
                                             wrapping=2))
write("mpris_metadata", "odd-numbers.bin", mpris([("PlaybackStatus", v_text("Playing")),
                                                  ("Position", v_uint64(0xFFFFFFFFFFFFFFFF)),
                                                  ("Rate", v_int64(-3))],
                                                 [("xesam:title", v_text("T")), ("mpris:length", v_int64(-1))]))
write("mpris_metadata", "no-metadata.bin", mpris([("PlaybackStatus", v_bool(True)), ("Metadata", v_text("x"))], [],
                                                 wrapping=0))


# Notifications: which players run, then per notification the player, the
# user info and the state put over it (3 = none).
def notification(spotify, entries, state):
    return byte(1 if spotify else 0) + keyed_map(NOTIFICATION_KEYS, entries) + byte(state)


write("player_notification", "spotify.bin", byte(3) + notification(True, [
    ("Name", v_text("Song")), ("Artist", v_text("Band")), ("Album", v_text("Album")),
    ("Duration", v_double(215000)), ("Playback Position", v_double(12.5)),
    ("Artwork URL", v_text("https://i.example/a.jpg"))], 0) + notification(True, [("Name", v_text("Song"))], 1))
write("player_notification", "music.bin", byte(1) + notification(False, [
    ("Name", v_text("Song")), ("Artist", v_text("Band")), ("Total Time", v_int64(215000))], 0) +
    notification(False, [("Total Time", v_double(float("inf")))], 0) + notification(False, [], 2))
write("player_notification", "odd-values.bin", byte(2) + notification(True, [
    ("Name", v_int64(5)), ("Duration", v_double(float("nan"))), ("Playback Position", v_double(-1e308))], 0) +
    notification(False, [("Player State", v_text("Playing")), ("Total Time", v_double(1e308))], 3))
