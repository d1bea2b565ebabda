"""End-to-end: DUMP 10000000 arrives in the log, as hex lines, byte for byte the first 10,000,000 bytes of the sequence."""
import comline_e2e as e2e

COUNT = 10_000_000


def received_bytes(lines):
    """Everything after the typed DUMP line, decoded and joined; fails on a line that is not hex."""
    if lines[0] != f"DUMP {COUNT}":
        raise e2e.Failure(f"log starts with {lines[0][:80]!r}")
    chunks = [e2e.hex_bytes(line) for line in lines[1:]]
    if None in chunks:
        number = chunks.index(None) + 2
        raise e2e.Failure(f"log line {number} is not hex: {lines[number - 1][:80]!r}")
    return b"".join(chunks)


def dump_ten_million(session):
    """Ask the device for 10,000,000 bytes and compare the log with the sequence."""
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    # The link reads about half a megabyte a second from a pseudo-terminal.
    read_in = e2e.read_dump(terminal, device, COUNT, session.deadline(90))
    data = e2e.wait_until(lambda: (lambda d: d if len(d) >= COUNT else None)(received_bytes(terminal.log_lines())),
                          session.deadline(30), "the log to show the whole dump")
    expected = e2e.sequence(COUNT)
    if data != expected:
        at = next(i for i in range(min(len(data), COUNT)) if data[i] != expected[i]) if data[:COUNT] != expected \
            else COUNT
        raise e2e.Failure(f"log holds {len(data)} bytes, first difference at byte {at}")
    print(f"dump: {COUNT} bytes read in {read_in:.1f} s")


e2e.run_test(dump_ten_million)
