#pragma once

#include <QImage>

// Kernel resampling of 24-bit pictures: each target pixel is the kernel-weighted mean of
// the source pixels under it, in two separable passes. The kernel widens with the scale
// when a picture is made smaller, so that every source pixel counts.
enum TResampleKernel { rkLanczos };

// The source resampled to width x height (24 bits per pixel); an empty picture when the
// source or the size is empty. radius is the kernel's half width in source pixels at 1:1.
QImage ResampleKernel(const QImage& source, int width, int height, TResampleKernel kernel = rkLanczos,
                      double radius = 3.0);
