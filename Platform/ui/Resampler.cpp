/*
 * Scales a picture by weighting source pixels with a Lanczos window, first along the rows, then
 * down the columns. Both directions use the same weight builder, run once per axis, because the
 * weights depend only on the two sizes and the radius. The row pass fills a floating-point buffer
 * that the column pass reads. Rounding to bytes waits until the very end, so its error enters only
 * once.
 */
#include "ui/Resampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Sinc(double x)
{
    // sin(x)/x tends to 1 at zero; returning it directly avoids 0/0, whose NaN would spread
    // through the whole weighted sum.
    if (x == 0.0)
        return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

double Lanczos(double x, double radius)
{
    return std::abs(x) < radius ? Sinc(x) * Sinc(x / radius) : 0.0;
}

// The weights of one target position over a run of source positions.
struct TContributions
{
    int First = 0;
    std::vector<double> Weights;
};

// Maps each target pixel back to a run of source pixels. Shrinking 4 pixels to 2 with radius 3
// gives scale 0.5, stretch 2 and support 6; target 0 is centred on 0.5, and its run of -6 to 7 is
// cut to 0 to 3.
std::vector<TContributions> Contributions(int sourceSize, int targetSize, double radius)
{
    const double scale = double(targetSize) / sourceSize;
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double support = radius * stretch;
    std::vector<TContributions> result(static_cast<size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t) {
        // The half-pixel shifts line up pixel centres instead of left edges; without them the
        // result would drift sideways.
        const double centre = (t + 0.5) / scale - 0.5;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(sourceSize - 1, int(std::ceil(centre + support)));
        TContributions& c = result[size_t(t)];
        c.First = first;
        double total = 0.0;
        for (int s = first; s <= last; ++s) {
            const double w = Lanczos((s - centre) / stretch, radius);
            c.Weights.push_back(w);
            total += w;
        }
        // Sampled weights, above all in runs cut at the border, do not add up to exactly 1.
        // Dividing by their sum keeps a flat area at its own brightness.
        if (total != 0.0)
            for (double& w : c.Weights)
                w /= total;
    }
    return result;
}

// Some Lanczos weights are negative, so a sum beside a sharp edge can fall below 0 or pass 255; it
// is limited before the cast to a byte.
uchar Clamp(double value)
{
    return uchar(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

QImage ResampleKernel(const QImage& source, int width, int height, TResampleKernel /*kernel*/, double radius)
{
    if (source.isNull() || source.width() < 1 || source.height() < 1 || width < 1 || height < 1)
        return QImage();
    // The offsets of 3 below rely on this three-byte layout, which also drops any alpha channel.
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    const int sw = src.width();
    const int sh = src.height();
    const std::vector<TContributions> across = Contributions(sw, width, radius);
    const std::vector<TContributions> down = Contributions(sh, height, radius);

    // Horizontal pass into a buffer of sh rows x width pixels, kept in floating point.
    std::vector<double> middle(size_t(sh) * size_t(width) * 3);
    for (int y = 0; y < sh; ++y) {
        // QImage pads its rows to four bytes, so each row is fetched by its own pointer, while
        // middle is packed without gaps.
        const uchar* line = src.constScanLine(y);
        double* out = &middle[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) {
            const TContributions& c = across[size_t(x)];
            double r = 0, g = 0, b = 0;
            for (size_t i = 0; i < c.Weights.size(); ++i) {
                const uchar* p = line + (c.First + int(i)) * 3;
                r += p[0] * c.Weights[i];
                g += p[1] * c.Weights[i];
                b += p[2] * c.Weights[i];
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    QImage target(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // First counts rows of middle here, which still has the source height.
        const TContributions& c = down[size_t(y)];
        uchar* line = target.scanLine(y);
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            for (size_t i = 0; i < c.Weights.size(); ++i) {
                const double* p = &middle[(size_t(c.First) + i) * size_t(width) * 3 + size_t(x) * 3];
                r += p[0] * c.Weights[i];
                g += p[1] * c.Weights[i];
                b += p[2] * c.Weights[i];
            }
            line[x * 3] = Clamp(r);
            line[x * 3 + 1] = Clamp(g);
            line[x * 3 + 2] = Clamp(b);
        }
    }
    return target;
}
