#!/usr/bin/env python3
"""The layer check on small source trees made here: each case is one include, and whether the check refuses it."""
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader_spec = importlib.util.spec_from_file_location("check_layers", os.path.join(HERE, "..", "..", "scripts",
                                                                            "check-layers.py"))
check_layers = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(check_layers)

# (file that includes, what it includes, refused)
CASES = [
    ("practice/PracticeCommand.h", "records/NotesPage.h", True),        # feature logic -> feature logic
    ("practice/ui/PracticeWindow.cpp", "records/ui/NotesWindow.h", True),  # feature window -> feature window
    ("records/ui/RecordBrowser.cpp", "practice/ChapterList.h", True),   # feature window -> feature logic
    ("exam/ExamClock.cpp", "maint/Backup.h", True),
    ("print/PrintSetReader.cpp", "coach/ReviewLog.h", True),
    ("pages/PageRenderer.cpp", "practice/ChapterList.h", True),         # lower layer -> feature
    ("store/Database.cpp", "pages/PageFrame.h", True),                  # lower -> higher
    ("base/Log.cpp", "app/ui/MainWindow.h", True),
    ("tools/Thing.cpp", "store/Database.h", True),                      # a folder without a layer
    ("practice/PracticeCommand.h", "pages/PageCommand.h", False),       # feature -> shared layer
    ("practice/ui/OwnQuestionsWindow.cpp", "sheets/SheetFile.h", False),
    ("records/NotesPage.cpp", "store/RecordStore.h", False),
    ("app/ui/Startup.cpp", "records/ui/NotesWindow.h", False),          # the shell wires every feature
    ("app/ui/Startup.cpp", "practice/ui/PracticeWindow.h", False),
    ("practice/ui/PracticeWindow.cpp", "practice/PracticeCommand.h", False),  # within a feature
    ("pages/PageRenderer.cpp", "sheets/SheetTemplate.h", False),        # one lower layer, one way round
]


def make_tree(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n" + "".join(f'#include "{i}"\n' for i in includes))


class TestCheckLayers(unittest.TestCase):
    def test_one_include(self):
        for source, target, refused in CASES:
            with self.subTest(source=source, target=target), tempfile.TemporaryDirectory() as root:
                make_tree(root, {source: [target], target: []})
                problems, _ = check_layers.check(root)
                self.assertEqual(bool(problems), refused, problems)
                if refused:
                    self.assertIn(f"src/{source}: {target}", problems[0])

    def test_circle_between_lower_folders(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"pages/A.h": ["sheets/B.h"], "sheets/B.h": ["pages/C.h"], "pages/C.h": []})
            problems, _ = check_layers.check(root)
            self.assertEqual(problems, ["circle between folders: pages -> sheets -> pages"])

    def test_platform_code_only_in_platform_files(self):
        cases = [  # (file, line, refused)
            ("maint/Backup.cpp", "#ifdef Q_OS_WIN", True),
            ("base/Config.h", "#if defined(_WIN32) || defined(__APPLE__)", True),
            ("store/File.cpp", "#  elif defined(Q_OS_LINUX)", True),
            ("store/File_win.cpp", "#ifdef Q_OS_WIN", False),
            ("app/Instance_posix.cpp", "#ifdef __linux__", False),
            ("base/Trace.cpp", "#if __has_include(<cxxabi.h>)", False),  # a header, not a platform
        ]
        for path, line, refused in cases:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full))
                with open(full, "w", encoding="utf-8") as f:
                    f.write(f"{line}\nint x;\n#endif\n")
                problems, _ = check_layers.check(root)
                self.assertEqual(bool(problems), refused, problems)

    def test_exit_status_and_listing(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"practice/A.h": ["records/B.h"], "records/B.h": ["store/C.h"], "store/C.h": []})
            self.assertEqual(check_layers.main(["check-layers.py", root]), 1)
            os.remove(os.path.join(root, "practice", "A.h"))
            self.assertEqual(check_layers.main(["check-layers.py", root]), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
