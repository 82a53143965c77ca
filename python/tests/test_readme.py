"""The README's Python lines run as written and print what the README shows."""
import contextlib
import html
import io
import os
import re

import pytest

from conftest import SHARED_DATA, SOURCE


def readme_example():
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        text = file.read()
    section = text[text.index("## From Python"):]
    found = re.search(r"```python\n(.*?)```\n\n```text\n(.*?)```", section, re.S)
    return found.group(1), found.group(2)


@pytest.mark.skipif(not os.path.exists(os.path.join(SHARED_DATA, "co-ccsdt.txt")),
                    reason="the shared CO curve is not beside the repository")
def test_the_readme_lines_print_omega_e_and_show_the_page(monkeypatch):
    code, shown = readme_example()
    assert len(code.splitlines()) == 5
    monkeypatch.chdir(SOURCE)
    printed = io.StringIO()
    namespace = {}
    with contextlib.redirect_stdout(printed):
        exec(compile(code, "README.md", "exec"), namespace)
    assert printed.getvalue() == shown
    assert '<section class="case" id="case-1">' in html.unescape(namespace["co"]._repr_html_())
