// Vector kit used by the reverb signal-processing library: allocation, status texts, start-up,
// vector arithmetic, real FFT, FIR and IIR filters, resampling, tone and Gaussian noise.
//
// Conventions shared by every function:
// - Each returns an IppStatus: negative is an error (nothing useful was written), 0 is success,
//   positive is a warning (the result is valid, for example IEEE infinities after a division by
//   zero).
// - Every pointer argument is checked; a null pointer gives ippStsNullPtrErr. A length below 1
//   gives ippStsSizeErr.
// - Element-wise functions accept a destination equal to a source (in place), not a partial
//   overlap.
// - Functions are thread-safe as long as two threads do not share a destination, state or
//   set-up. The real FFT plans each size when the first set-up of that size is initialised
//   (ippsFFTInit_R_32f, under a mutex); transforms never plan, so an audio thread that only
//   transforms never waits for the planner.
#pragma once

#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp32f = float;
using Ipp64f = double;
using IppStatus = int;

// Complex float with the layout of std::complex<float> (real, imaginary).
struct Ipp32fc
{
    Ipp32f re;
    Ipp32f im;
};

// Status values. Texts come from ippGetStatusString.
enum : IppStatus
{
    ippStsNoErr = 0,
    // Warnings.
    ippStsDivByZero = 6, // a divisor was 0; the results are IEEE infinities or NaNs
    // Errors.
    ippStsSizeErr = -6,          // a length or size below its minimum
    ippStsNullPtrErr = -8,       // a required pointer is null
    ippStsMemAllocErr = -9,      // memory or an FFT plan could not be obtained
    ippStsBadArgErr = -5,        // an argument outside its documented range
    ippStsFftOrderErr = -15,     // FFT order outside 0 .. ippMaxFftOrder
    ippStsFftFlagErr = -16,      // unknown FFT normalisation flag
    ippStsDivByZeroErr = -10,    // a0 of an IIR filter is 0
    ippStsThresholdErr = -17,    // clamp with low above high
    ippStsIIROrderErr = -25,     // IIR order below 1
    ippStsFIRLenErr = -26,       // FIR tap count below 1
    ippStsToneMagnErr = -46,     // tone magnitude not above 0
    ippStsToneFreqErr = -45,     // tone relative frequency outside [0, 0.5)
    ippStsTonePhaseErr = -44,    // tone phase outside [0, 2 pi)
    ippStsSampleFactorErr = -59, // resampling factor below 1
    ippStsSamplePhaseErr = -58,  // resampling phase outside [0, factor)
    ippStsAlignErr = -60,        // a set-up or state buffer that the kit did not lay out
};

// Largest FFT order (2^20 points).
constexpr int ippMaxFftOrder = 20;

// FFT normalisation flags. The library uses only IPP_FFT_NODIV_BY_ANY.
enum : int
{
    IPP_FFT_DIV_FWD_BY_N = 1,
    IPP_FFT_DIV_INV_BY_N = 2,
    IPP_FFT_DIV_BY_SQRTN = 4,
    IPP_FFT_NODIV_BY_ANY = 8,
};

enum IppHintAlgorithm
{
    ippAlgHintNone,
    ippAlgHintFast,
    ippAlgHintAccurate,
};

enum IppDataType
{
    ipp32f,
    ipp64f,
};

enum IppAlgType
{
    ippAlgAuto,
    ippAlgDirect,
    ippAlgFFT,
};

// Opaque set-up and state types; they live inside caller-allocated buffers.
struct IppsFFTSpec_R_32f;
struct IppsFIRSpec_32f;
struct IppsIIRState_32f;
struct IppsIIRState_64f;
struct IppsRandGaussState_32f;

// ---- Allocation: 64-byte aligned; null on failure or for length < 1. Free with the matching
// function; freeing null does nothing. Thread-safe.
void* ippMalloc(int length);
void ippFree(void* ptr);
Ipp8u* ippsMalloc_8u(int length);
void ippsFree(void* ptr);

// ---- Status text: a static string for every status, "Unknown status" for others.
const char* ippGetStatusString(IppStatus status);

// ---- Start-up. ippInit picks the fastest code path for this processor (AVX2 with FMA or
// plain loops); it is idempotent and thread-safe.
// ippSetFlushToZero and ippSetDenormAreZeros switch the calling thread's SSE modes; pUMask may
// be null. ippSetNumThreads accepts any n >= 1 (the kit never starts threads).
IppStatus ippInit();
IppStatus ippSetFlushToZero(int value, unsigned int* pUMask);
IppStatus ippSetDenormAreZeros(int value);
IppStatus ippSetNumThreads(int numThr);

// ---- Vector arithmetic.
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len);
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len);
// len counts bytes. Overlapping ranges are allowed.
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
// pDst = pSrc2 + pSrc1.
IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// pDst = pSrc2 - pSrc1 (second minus first).
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// pDst = pSrc2 x pSrc1.
IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// pDst = pSrc x val.
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len);
// pDst = pSrc2 / pSrc1 (second divided by first). A zero divisor gives ippStsDivByZero (a
// warning) with the IEEE result in that element.
IppStatus ippsDiv_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// *pMax = the largest element (signed). NaN elements are passed over; all NaN gives -inf.
IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax);
// Elements below levelLT become valueLT, elements above levelGT become valueGT, others (and
// NaN) pass. levelLT above levelGT is ippStsThresholdErr.
IppStatus ippsThreshold_LTValGTVal_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f levelLT,
                                       Ipp32f valueLT, Ipp32f levelGT, Ipp32f valueGT);
// pDst = pSrc1 x pSrc2, complex.
IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len);
// pSrcDst += pSrc1 x pSrc2, complex.
IppStatus ippsAddProduct_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pSrcDst,
                              int len);
// pDst = atan2(im, re), in (-pi, pi].
IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
// pDst = magnitude x (cos phase, sin phase).
IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst,
                               int len);
// Real part from pSrcRe; imaginary part from pSrcIm, or 0 when pSrcIm is null.
IppStatus ippsRealToCplx_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32fc* pDst, int len);

// ---- Conversion.
IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len);

// ---- Real FFT of N = 2^order points (order 0 .. ippMaxFftOrder), backed by FFTW.
// Spectra use the CCS packing: N/2 + 1 complex bins as 2 x (N/2 + 1) floats, with
// Im(0) = Im(N/2) = 0. Only IPP_FFT_NODIV_BY_ANY (no scaling either way) and the other DIV
// flags are accepted; the hint is ignored.
// GetSize gives the byte sizes of the set-up block, of its initialisation buffer and of the
// work buffer; Init makes FFTW's plans of that size unless they exist (ippStsMemAllocErr when
// FFTW cannot), lays the set-up out in pSpec (pSpecBuffer may be null) and returns its address
// in *ppFFTSpec. The transforms take any alignment and also work in place (pSrc == pDst).
// pBuffer must have the work size for the inverse always and for the forward in place; the
// forward out of place takes null.
IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSpecSize,
                               int* pSpecBufferSize, int* pBufferSize);
IppStatus ippsFFTInit_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag,
                            IppHintAlgorithm hint, Ipp8u* pSpec, Ipp8u* pSpecBuffer);
// pSrc: N reals; pDst: N + 2 floats (CCS).
IppStatus ippsFFTFwd_RToCCS_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pSpec,
                                Ipp8u* pBuffer);
// pSrc: N + 2 floats (CCS, imaginary parts of bins 0 and N/2 ignored); pDst: N reals. The
// input is preserved (the transform runs on a copy in pBuffer).
IppStatus ippsFFTInv_CCSToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pSpec,
                                Ipp8u* pBuffer);

// ---- FIR filter, single rate, float taps.
// y[n] = sum over k of taps[k] x x[n - k]. The source delay line pDlySrc holds the tapsLen - 1
// inputs before pSrc[0], oldest first (pDlySrc[tapsLen - 2] is the input just before pSrc[0]);
// null means zeros. If pDlyDst is not null it receives the last tapsLen - 1 inputs in the same
// order, so passing one array as both continues a stream: splitting a stream anywhere gives
// the same output as one pass. pDlySrc may equal pDlyDst and pSrc may equal pDst.
// pSpec is a buffer of *pSpecSize bytes (cast to IppsFIRSpec_32f*), pBuf one of *pBufSize.
IppStatus ippsFIRSRGetSize(int tapsLen, IppDataType tapsType, int* pSpecSize, int* pBufSize);
IppStatus ippsFIRSRInit_32f(const Ipp32f* pTaps, int tapsLen, IppAlgType algType,
                            IppsFIRSpec_32f* pSpec);
IppStatus ippsFIRSR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int numIters, IppsFIRSpec_32f* pSpec,
                        const Ipp32f* pDlySrc, Ipp32f* pDlyDst, Ipp8u* pBuf);

// ---- IIR filter of order N >= 1 (arbitrary order, direct form).
// pTaps: the N + 1 numerator coefficients b0 .. bN, then the N + 1 denominator coefficients
// a0 .. aN, unnormalised (divided by a0 inside; a0 = 0 is ippStsDivByZeroErr).
// The delay line has N values (transposed direct form II state); null at Init means zeros.
// The float filter keeps its state and coefficients in double, so getting and setting the
// delay line continues the signal with only the float rounding of the exchanged values.
// The state lives in pBuf (the state size from GetStateSize); *ppState points into it.
IppStatus ippsIIRGetStateSize_32f(int order, int* pBufferSize);
IppStatus ippsIIRInit_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int order,
                          const Ipp32f* pDlyLine, Ipp8u* pBuf);
IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState);
IppStatus ippsIIRGetDlyLine_32f(const IppsIIRState_32f* pState, Ipp32f* pDlyLine);
IppStatus ippsIIRSetDlyLine_32f(IppsIIRState_32f* pState, const Ipp32f* pDlyLine);
IppStatus ippsIIRGetStateSize_64f(int order, int* pBufferSize);
IppStatus ippsIIRInit_64f(IppsIIRState_64f** ppState, const Ipp64f* pTaps, int order,
                          const Ipp64f* pDlyLine, Ipp8u* pBuf);
IppStatus ippsIIR_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len, IppsIIRState_64f* pState);
IppStatus ippsIIRGetDlyLine_64f(const IppsIIRState_64f* pState, Ipp64f* pDlyLine);
IppStatus ippsIIRSetDlyLine_64f(IppsIIRState_64f* pState, const Ipp64f* pDlyLine);

// ---- Resampling. *pPhase in [0, factor) is the position of the first sample within the
// factor grid and is updated for the next call. SampleUp writes srcLen x factor samples with
// pSrc[n] at n x factor + phase and zeros elsewhere; SampleDown keeps every factor-th sample
// from position phase. *pDstLen receives the number written.
IppStatus ippsSampleUp_32f(const Ipp32f* pSrc, int srcLen, Ipp32f* pDst, int* pDstLen, int factor,
                           int* pPhase);
IppStatus ippsSampleDown_32f(const Ipp32f* pSrc, int srcLen, Ipp32f* pDst, int* pDstLen, int factor,
                             int* pPhase);

// ---- Tone: pDst[n] = magn x cos(2 pi x rFreq x n + *pPhase). magn must be above 0, rFreq in
// [0, 0.5) and *pPhase in [0, 2 pi). The phase runs in double and the phase after the last
// sample, reduced to [0, 2 pi), is written back to *pPhase.
IppStatus ippsTone_32f(Ipp32f* pDst, int len, Ipp32f magn, Ipp32f rFreq, Ipp32f* pPhase,
                       IppHintAlgorithm hint);

// ---- Gaussian noise. The generator is the kit's own (xoshiro256** seeded through splitmix64,
// Marsaglia's polar method with a log of our own, so the stream is the same on every machine).
// Every seed, 0 included, gives a usable stream. The spare value of each pair stays in the
// state, so drawing 3 and then 5 values equals drawing 8 at once. stdDev must not be negative.
IppStatus ippsRandGaussGetSize_32f(int* pRandGaussStateSize);
IppStatus ippsRandGaussInit_32f(IppsRandGaussState_32f* pRandGaussState, Ipp32f mean, Ipp32f stdDev,
                                unsigned int seed);
IppStatus ippsRandGauss_32f(Ipp32f* pDst, int len, IppsRandGaussState_32f* pRandGaussState);
