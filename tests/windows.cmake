# Placeholder until the Windows unit tests are wired.
