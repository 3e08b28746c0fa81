"""Outside CI a test may skip when something it needs is missing here; under
CI (the environment variable CI set) that is a failure naming what is missing."""
import os

SKIPPED = 77


def skip_unless_ci(missing):
    """The exit status for a test that cannot run for want of `missing`."""
    if os.environ.get("CI"):
        print(f"needed when CI is set, but missing: {missing}")
        return 1
    print(f"{missing} not found: skipped")
    return SKIPPED
