# Embedded artwork: the files in resources/ compiled into the shared code.
