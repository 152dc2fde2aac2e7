"""The yardstick of the data object's out-of-order bench: python3's bisect.insort of the same times in the
same order, into a list that holds the same stored times first. Prints the seconds the insorts took."""
import bisect
import sys
import time

START = 1_700_000_000_000
STEP = 1000
MASK = (1 << 64) - 1


def random_times(n):
    x = 20261215
    for _ in range(n):
        x = (x * 6364136223846793005 + 1442695040888963407) & MASK
        yield START + (x >> 33) % (n * STEP)


def download(n, live):
    """n stored records; n / 10 downloaded into their middle half, a live record after every 10th."""
    m = n // 10
    for j in range(m):
        yield START + n * STEP // 4 + (n * STEP // 2) * j // m + 1
        if live and j % 10 == 9:
            yield START + n * STEP + j


def pattern(name, n):
    if name == "inorder":
        return [], (START + i * STEP for i in range(n))
    if name == "reverse":
        return [], (START + (n - 1 - i) * STEP for i in range(n))
    if name == "random":
        return [], random_times(n)
    stored = [START + i * STEP for i in range(n)]
    return stored, download(n, name == "download")


def main():
    name, n = sys.argv[1], int(sys.argv[2])
    stored, times = pattern(name, n)
    # The times are made one by one as the insorts take them, as the records are on the other side.
    start = time.perf_counter()
    for t in times:
        bisect.insort(stored, t)
    print(f"{time.perf_counter() - start:.6f}")


main()
