// Ring of doubles stored twice over, so that every run of recent values is one contiguous array
// and a reader may trail the writer by up to a set number of pushes. Reads by age give what the
// plain SampleRing gives: the value pushed that many samples ago, 0 before the last clear, the
// age clamped into 0..limit-1.
#pragma once

class WindowRing
{
public:
    WindowRing() = default;
    WindowRing(const WindowRing&) = delete;
    WindowRing& operator=(const WindowRing&) = delete;
    ~WindowRing();

    // Readable ages grow to n (they never shrink, like SampleRing's capacity) with room for
    // readers up to `lead` pushes behind the newest; contents are undefined until cleared.
    // False when memory runs out. Not for the audio thread.
    bool resize(int n, int lead);
    // Zeroes all entries.
    void clear();

    void push(double x)
    {
        if (++write == length)
            write = 0;
        data[write] = x;
        data[write + length] = x;
    }

    void push(const double* x, int n)
    {
        int w = write;
        for (int i = 0; i < n; ++i)
        {
            if (++w == length)
                w = 0;
            data[w] = x[i];
            data[w + length] = x[i];
        }
        write = w;
    }

    // p with p[-a] = the value pushed `back` + a samples ago, for 0 <= back <= lead and
    // 0 <= a < limit.
    const double* newest(int back = 0) const { return data + write + length - back; }
    // The value pushed n samples before the one `back` pushes ago, n clamped into 0..limit-1.
    double read(int n, int back = 0) const { return newest(back)[-clampAge(n)]; }
    int clampAge(int n) const { return n < 0 ? 0 : (n >= readable ? readable - 1 : n); }
    int limit() const { return readable; }

private:
    double* data = nullptr; // 2 x length values
    int length = 0;
    int write = 0;
    int readable = 0;
};
