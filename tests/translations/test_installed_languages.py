#!/usr/bin/env python3
"""Starts the installed game in each language, offscreen, and reads from its
memory map which translations it loaded, once it has written its records file
(after the translations, at start-up): none at all in English or the C
locale, the installed one of its language otherwise. The records file is the
same bytes in every language.
  test_installed_languages.py GAME TRANSLATIONS_FOLDER QT_TRANSLATIONS_FOLDER"""
import os
import subprocess
import sys
import tempfile
import time

GAME, FOLDER, QT_FOLDER = sys.argv[1:4]

CASES = [
    ("C", {"LANG": "C"}, None),
    ("C with LANGUAGE=de", {"LC_ALL": "C", "LANGUAGE": "de"}, None),
    ("English", {"LANG": "C", "LANGUAGE": "en"}, None),
    ("English of the US", {"LANG": "en_US.UTF-8"}, None),
    ("German", {"LANG": "C.UTF-8", "LANGUAGE": "de"}, "de"),
    ("French of Canada", {"LANG": "fr_CA.UTF-8"}, "fr"),
    ("Portuguese, then Spanish", {"LANG": "C.UTF-8", "LANGUAGE": "pt_BR:es"}, "es"),
]


def loaded_catalogues(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({line.split()[-1] for line in maps if line.rstrip().endswith(".qm")})


def start_up(environment):
    """The catalogues the game holds once its records file is written, and the file."""
    with tempfile.TemporaryDirectory() as home:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "QT_QPA_PLATFORM": "offscreen", **environment}
        game = subprocess.Popen([GAME], cwd=home, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            records = os.path.join(home, "pipstk.rdt")
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and game.poll() is None:
                if os.path.exists(records) and os.path.getsize(records) > 0:
                    time.sleep(0.2)  # the file is written whole, then closed
                    catalogues = loaded_catalogues(game.pid)
                    with open(records, "rb") as file:
                        return catalogues, file.read()
                time.sleep(0.05)
            raise RuntimeError(f"no records file written (exit {game.poll()})")
        finally:
            game.kill()
            game.wait()


failures = 0
english_records = None
for name, environment, language in CASES:
    catalogues, records = start_up(environment)
    wanted = []
    if language:
        wanted.append(os.path.join(FOLDER, f"pipstack_{language}.qm"))
        qt_own = os.path.join(QT_FOLDER, f"qtbase_{language}.qm")
        if os.path.exists(qt_own):
            wanted.append(qt_own)
    if english_records is None:
        english_records = records
    problems = []
    if catalogues != sorted(wanted):
        problems.append(f"loaded {catalogues or 'nothing'}, wanted {sorted(wanted) or 'nothing'}")
    if records != english_records:
        problems.append("a records file unlike the English game's")
    print(f"{'FAIL' if problems else 'PASS'} {name}: {'; '.join(problems) or catalogues or 'nothing loaded'}")
    failures += bool(problems)
sys.exit(1 if failures else 0)
