// Ring of doubles read back by age (0 = newest).
#pragma once

class SampleRing
{
public:
    SampleRing() = default;
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;
    ~SampleRing();

    // Grows (and zeroes) the storage only when n exceeds the capacity; false when memory runs
    // out. Not for the audio thread.
    bool resize(int n);
    // Zeroes all entries; the write position returns to the start.
    void clear();

    void push(double x)
    {
        if (++write == end)
            write = start;
        *write = x;
    }

    // The value pushed n samples ago. Ages outside 0..capacity-1 are clamped into it.
    double read(int n) const
    {
        if (n < 0)
            n = 0;
        else if (n >= capacity)
            n = capacity - 1;
        const double* p = write - n;
        if (p < start)
            p += capacity;
        return *p;
    }

    int size() const { return capacity; }

private:
    double* start = nullptr;
    double* end = nullptr;
    double* write = nullptr;
    int capacity = 0;
};
