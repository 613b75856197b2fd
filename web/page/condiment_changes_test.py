"""Tests condiment_changes.py on a project of one small design: each file's
text after the README's blocks, and the counts of each part, by hand."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent

README = '''\
# cup

## Add a condiment

1. In [`cup.h`](cup.h), after the line `struct Cup {`:

   ```cpp
     int caramel = 0;
     int sugar = 0;
   ```

2. In [`kit.cpp`](kit.cpp), in place of the lines from `if (caramel) {`
   to `}  // refused`:

   ```cpp
   // made
   ```

3. In [`test.cpp`](../tests/cup/test.cpp), in place of the line
   `check(1);`:

   ```cpp
   check(1, 0);
   check(1, 1);
   ```

4. Then build it:

   ```sh
   cmake --build build
   ```
'''

FILES = {
    "cup/README.md": README,
    "cup/cup.h": "#pragma once\nstruct Cup {\n};\n",
    "cup/kit.cpp": "int f() {\nif (caramel) {\n  refuse();\n}  // refused\n"
                   "return 1;\n}\n",
    "tests/cup/test.cpp": "check(0);\ncheck(1);\n",
}


AFTER = {
    "cup/cup.h": "#pragma once\nstruct Cup {\n  int caramel = 0;\n"
                 "  int sugar = 0;\n};\n",
    "cup/kit.cpp": "int f() {\n// made\nreturn 1;\n}\n",
    "tests/cup/test.cpp": "check(0);\ncheck(1, 0);\ncheck(1, 1);\n"}


def changes(files):
    """What condiment_changes.py writes of the design cup in a project of
    FILES."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        out = root / "changes.json"
        subprocess.run([sys.executable, "-B",
                        HERE / "condiment_changes.py", "--root", root,
                        "--output", out, "cup"], check=True)
        return json.loads(out.read_text(encoding="utf-8"))["cup"]


class Changes(unittest.TestCase):
    def test_texts_and_counts(self):
        cup = changes(FILES)
        self.assertEqual(cup["files"], AFTER)
        self.assertFalse(cup["followed"])
        self.assertEqual(cup["took"], {
            "library": {"files": ["cup/cup.h"], "added": 2, "changed": 0},
            "kit": {"files": ["cup/kit.cpp"], "added": 0, "changed": 3},
            "tests": {"files": ["tests/cup/test.cpp"], "added": 1,
                      "changed": 1}})

    def test_steps_followed_in_the_tree(self):
        # A learner who followed the steps: the files as they are, and the
        # counts against the files the steps read back, where the span a
        # block replaced is one line.
        cup = changes({**FILES, **AFTER})
        self.assertEqual(cup["files"], AFTER)
        self.assertTrue(cup["followed"])
        self.assertEqual(cup["took"], {
            "library": {"files": ["cup/cup.h"], "added": 2, "changed": 0},
            "kit": {"files": ["cup/kit.cpp"], "added": 0, "changed": 3},
            "tests": {"files": ["tests/cup/test.cpp"], "added": 1,
                      "changed": 1}})


if __name__ == "__main__":
    unittest.main()
