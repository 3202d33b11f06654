#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_runs, one named circuit a file, in the layout runs_fuzz.cpp decodes."""
import pathlib
import struct

WHOLE_RANGE = 2  # N and NP taken as their raw 32 bits
ALL_MEMORY_KIB = 0xFFFF  # the most the probe can report, just under 64 MiB
LAST_POLL = 3  # cancelled at the fourth progress call, the latest


def seed(N, NP, E=10.0, R=25.0, C=1e-5, L=0.1, f=159.0, memory_kib=ALL_MEMORY_KIB, cancel_steady=LAST_POLL,
         cancel_transient=LAST_POLL):
    return (struct.pack('<5d', E, R, C, L, f) + struct.pack('<Bi', WHOLE_RANGE, N) + struct.pack('<Bi', WHOLE_RANGE, NP)
            + struct.pack('<HBB', memory_kib, cancel_steady, cancel_transient))


# The N whose four buffers of N + 2 doubles just fit all the memory the probe reports.
FITTING_N = ALL_MEMORY_KIB * 1024 // 32 - 2

SEEDS = {
    'defaults': seed(1000, 10),
    'defaults_one_period': seed(1000, 1),
    'defaults_two_periods': seed(1000, 2),
    'defaults_cancelled_at_first_poll': seed(1000, 10, cancel_steady=0, cancel_transient=0),
    'long_run_cancelled': seed(5000, 2000),
    'c0': seed(1000, 1, C=0.0),
    'l0': seed(1000, 1, L=0.0),
    'f0': seed(1000, 1, f=0.0),
    'huge_dt': seed(10, 1, f=1e-300),
    'l_negative': seed(1000, 1, L=-0.1),
    'r_negative': seed(1000, 2, R=-25.0),
    'n0': seed(0, 1),
    'n1': seed(1, 2),
    'n2': seed(2, 2),
    'n3': seed(3, 2),
    'n3_diverges_in_transient': seed(3, 1000),
    'n_largest': seed(2000, 1),
    'n_minus_1': seed(-1, 1),
    'n_minus_2': seed(-2, 1),
    'n_int32_min': seed(-2**31, 1),
    'n_int32_max': seed(2**31 - 1, 1),
    'n_fits_memory': seed(FITTING_N, 1, cancel_steady=0, cancel_transient=0),
    'n_past_memory': seed(FITTING_N + 100, 1),
    'n_no_memory': seed(1000, 1, memory_kib=0),
    'np0': seed(1000, 0),
    'np_minus_1': seed(100, -1),
    'np_times_100_overflows': seed(1000, 21474837),
    'np_times_100_underflows': seed(1000, -21474837),
    'np_int32_max': seed(1000, 2**31 - 1),
}

if __name__ == '__main__':
    folder = pathlib.Path(__file__).resolve().parent / 'corpus' / 'runs'
    for old in folder.iterdir():
        old.unlink()
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)
