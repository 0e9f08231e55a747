// 180 points of detected and corrected pitch class for a graph: written by the audio thread,
// read by any thread without a lock (relaxed atomics; a point may lag by one write).
#pragma once

#include <atomic>

class PitchHistory
{
public:
    static constexpr int kPoints = 180;

    // Each point averages 6 s / 180 of samples.
    void setup(double rate);
    // All points -1 (no pitch), counters 0.
    void clear();
    // One sample's detected and corrected pitch class (-1 = none). Audio thread.
    void add(double detected, double corrected);

    // The point n places before the newest (0 = newest), wrapping. Any thread.
    double detectedAgo(int n) const
    {
        return detected[indexAgo(n)].load(std::memory_order_relaxed);
    }
    double correctedAgo(int n) const
    {
        return corrected[indexAgo(n)].load(std::memory_order_relaxed);
    }
    int samplesPerPoint() const { return perPoint; }
    int pointsWritten() const { return written.load(std::memory_order_relaxed); }

    // Mean of two pitch classes on the 12-step circle; -1 when either is -1.
    static double circularMean(double a, double b);

private:
    int indexAgo(int n) const;

    std::atomic<double> detected[kPoints] = {};
    std::atomic<double> corrected[kPoints] = {};
    std::atomic<int> writeIndex{0};
    std::atomic<int> written{0};
    int perPoint = 1470;
    int counter = 0;
    double firstDetected = -1.0;
    double firstCorrected = -1.0;
};
