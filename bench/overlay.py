"""How long the overlay makes its callers wait, on real Tk.

Round trip: a synchronous `add_point` waits until the GUI thread has drawn the
point, and the GUI thread looks at its queue every `queue_poll_ms`, so the
round trip is set by the poll period; the table gives its median and 99th
percentile, and their ratio to the period (a caller that draws again as soon
as its last draw returned posts just after a pass, so it waits about a whole
period; one arriving at a random moment would wait half of one). Throughput: several threads post
asynchronous shape operations as fast as they can; the table gives the posting
rate and the rate at which the GUI thread worked them off.

Needs an X display (or Windows):

    xvfb-run -a .venv/bin/python bench/overlay.py
"""

import statistics
import threading
import time

import brelvo
import simdesk  # noqa: F401  (the simulated desktop stands in for Windows here)

ROUND_TRIPS = 300
OPERATIONS_PER_THREAD = 4000


def round_trip(poll_ms):
    overlay = brelvo.Overlay(queue_poll_ms=poll_ms).start()
    times = []
    try:
        for n in range(ROUND_TRIPS):
            start = time.perf_counter()
            point = overlay.add_point(n % 500, n % 300, 3)
            times.append((time.perf_counter() - start) * 1000)
            point.remove()
    finally:
        overlay.close()
        overlay._thread.join(10)
    times.sort()
    median, p99 = statistics.median(times), times[int(len(times) * 0.99) - 1]
    print(f"{poll_ms:>8} {median:>10.2f} {p99:>10.2f} {median / poll_ms:>12.2f} {p99 / poll_ms:>10.2f}")


def throughput(thread_count, poll_ms=10):
    overlay = brelvo.Overlay(queue_poll_ms=poll_ms).start()
    shapes = [overlay.add_rect(i, i, i + 10, i + 10) for i in range(thread_count)]
    barrier = threading.Barrier(thread_count + 1)

    def post(shape):
        barrier.wait()
        for n in range(OPERATIONS_PER_THREAD // 4):
            shape.set_color("red" if n % 2 else "blue")
            shape.move_to(n % 100, 0, n % 100 + 10, 10)
            shape.hide()
            shape.show()

    threads = [threading.Thread(target=post, args=(shape,)) for shape in shapes]
    for thread in threads:
        thread.start()
    barrier.wait()
    start = time.perf_counter()
    for thread in threads:
        thread.join()
    posted = time.perf_counter() - start
    overlay._call(lambda: None, need_result=True)  # every operation before it has run
    done = time.perf_counter() - start
    overlay.close()
    overlay._thread.join(10)
    total = thread_count * OPERATIONS_PER_THREAD
    print(f"{thread_count:>8} {total:>10} {total / posted / 1000:>14.1f} {total / done / 1000:>14.1f}")


def main():
    print("round trip of add_point (ms), against the queue poll period")
    print(f"{'poll ms':>8} {'median':>10} {'p99':>10} {'median/poll':>12} {'p99/poll':>10}")
    for poll_ms in (1, 2, 5, 10, 20, 50):
        round_trip(poll_ms)
    print("\nasynchronous shape operations (set_color, move_to, hide, show) from several threads")
    print(f"{'threads':>8} {'ops':>10} {'posted k/s':>14} {'done k/s':>14}")
    for thread_count in (1, 4, 16):
        throughput(thread_count)


if __name__ == "__main__":
    main()
