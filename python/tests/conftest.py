# SPDX-License-Identifier: MIT
# Shared by the module's tests: the kvxinfo to compare with, the samples, and
# kvxinfo --json run and read back.
import json
import os
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))


def pytest_addoption(parser):
    parser.addoption("--kvxinfo", default="kvxinfo", help="the kvxinfo whose --json the module must match")
    parser.addoption("--samples", default=os.path.join(HERE, "..", "..", "samples"), help="the samples folder")


@pytest.fixture(scope="session")
def samples(request):
    folder = os.path.normpath(request.config.getoption("--samples"))
    names = sorted(n for n in os.listdir(folder) if not n.endswith(".tsv") and not n.startswith("."))
    assert len(names) > 50, "no samples in " + folder
    return folder, [os.path.join(folder, n) for n in names]


@pytest.fixture(scope="session")
def kvxinfo_lines(request):
    program = request.config.getoption("--kvxinfo")

    def run(*arguments, expect_status=None):
        """The lines of kvxinfo --json ARGUMENTS..."""
        done = subprocess.run([program, "--json", *arguments], stdout=subprocess.PIPE, check=False)
        if expect_status is not None:
            assert done.returncode == expect_status
        return done.stdout.decode("utf-8").splitlines()

    return run


@pytest.fixture(scope="session")
def kvxinfo_json(kvxinfo_lines):
    def run(*arguments, expect_status=None):
        """kvxinfo --json ARGUMENTS..., one dict per line."""
        return [json.loads(line) for line in kvxinfo_lines(*arguments, expect_status=expect_status)]

    return run
