"""A full disk for the tests that write files: the process's file-size limit, under which a
write past the limit fails (EFBIG) instead of raising SIGXFSZ."""
import contextlib
import resource
import signal


@contextlib.contextmanager
def file_size_limit(size):
    old_limit = resource.getrlimit(resource.RLIMIT_FSIZE)
    old_handler = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    try:
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, old_limit[1]))
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, old_limit)
        signal.signal(signal.SIGXFSZ, old_handler)
