// Second-order IIR section (direct form I) with a low-pass design.
#pragma once

class Biquad
{
public:
    // Stores the rate; the coefficients stay until the next design.
    void setRate(double rate);

    // Butterworth-like low pass (Q 0.708) at f Hz; f is kept inside (1 Hz, 0.45 x rate) so
    // that neither pole reaches the unit circle.
    void lowPass(double f);

    double process(double x)
    {
        // The offset keeps the recursion out of denormal numbers.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + 1e-20;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        output = y;
        return y;
    }

    void clearState() { x1 = x2 = y1 = y2 = output = 0.0; }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

private:
    double rate = 44100.0;
    double output = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
