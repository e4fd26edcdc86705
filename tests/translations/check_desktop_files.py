#!/usr/bin/env python3
"""Checks that the desktop entry and the AppStream file speak every language
of the game: check_desktop_files.py DESKTOP_ENTRY METAINFO LANGUAGE..."""
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def main():
    entry, metainfo, languages = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = []
    keys = {}
    with open(entry, encoding="utf-8") as lines:
        for line in lines:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    root = ET.parse(metainfo).getroot()
    english_paragraphs = [p for p in root.find("description") if p.get(LANG) is None]
    for language in languages:
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            value = keys.get(f"{key}[{language}]", "")
            if not value.strip():
                faults.append(f"{entry}: no {key}[{language}]")
            elif key in ("Comment", "GenericName") and value == keys.get(key):
                faults.append(f"{entry}: {key}[{language}] is the English text")
        for tag in ("name", "summary"):
            if not [e for e in root.findall(tag) if e.get(LANG) == language and e.text]:
                faults.append(f"{metainfo}: no <{tag} xml:lang=\"{language}\">")
        paragraphs = [p for p in root.find("description") if p.get(LANG) == language]
        if len(paragraphs) != len(english_paragraphs):
            faults.append(f"{metainfo}: {len(paragraphs)} paragraphs in {language}, "
                          f"{len(english_paragraphs)} in English")
        captions = root.findall("screenshots/screenshot/caption")
        if not [c for c in captions if c.get(LANG) == language]:
            faults.append(f"{metainfo}: no screenshot caption in {language}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
