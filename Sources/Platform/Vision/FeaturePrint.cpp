#include "FeaturePrint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vision {

namespace {

constexpr int D = FeaturePrint::detailSide;
constexpr int L = FeaturePrint::layoutSide;
constexpr int A = 32; // side of the aligned comparison

// Layouts further apart than this are different pictures; nothing is aligned.
constexpr double layoutGate = 0.5;
// A plane flatter than this (standard deviation in levels) has nothing to compare.
constexpr double flatLevel = 0.25;
// Detail of less contrast than this (in levels) is noise: correlations of such
// detail are not trusted.
constexpr double detailNoise = 0.6;
// Crops tried at each side, as fractions of the side.
constexpr double cropMin = -0.05;
constexpr double cropMax = 0.15;

// Colour levels between two flat pictures that make them unrelated.
constexpr double flatColours = 64;

// From the mismatch of the aligned details (1 − their correlation, 0 … 2) to the
// distance the similarity levels are set in. The knots come from the calibration
// (the table in FeaturePrint.h): copies keep a mismatch far below 0.1 and
// different pictures far above 0.3, and the levels 0.3, 0.45 and 0.6 accept
// mismatches below 0.15, 0.2 and 0.3.
constexpr std::array<std::pair<double, double>, 7> scale = {{
    {0.0, 0.0},
    {0.1, 0.15},
    {0.15, 0.3},
    {0.2, 0.45},
    {0.3, 0.6},
    {1.0, 0.9},
    {2.0, 1.0},
}};
// Pictures whose layouts differ beyond the gate are at least this far apart.
constexpr double unrelatedFloor = 0.6;

double scaled(double mismatch)
{
    for (size_t k = 1; k < scale.size(); ++k) {
        const auto [x0, y0] = scale[k - 1];
        const auto [x1, y1] = scale[k];
        if (mismatch <= x1)
            return y0 + (std::max(mismatch, x0) - x0) / (x1 - x0) * (y1 - y0);
    }
    return scale.back().second;
}

using Plane = std::vector<float>;

// The cosine basis of the layout transform, orthonormal.
const std::vector<double>& cosines()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(size_t(L) * L);
        for (int u = 0; u < L; ++u)
            for (int x = 0; x < L; ++x)
                t[size_t(u) * L + x] =
                    std::cos(M_PI * u * (2 * x + 1) / (2.0 * L)) * (u == 0 ? std::sqrt(1.0 / L) : std::sqrt(2.0 / L));
        return t;
    }();
    return table;
}

// The layout coefficients of a plane (L × L), unit length, and their length.
std::array<float, FeaturePrint::layoutCount> layoutOf(const Plane& plane, float* length)
{
    constexpr int K = FeaturePrint::layoutOrder;
    const std::vector<double>& c = cosines();
    double rows[L][K + 1] = {};
    for (int y = 0; y < L; ++y)
        for (int u = 0; u <= K; ++u) {
            double s = 0;
            for (int x = 0; x < L; ++x)
                s += c[size_t(u) * L + x] * plane[size_t(y) * L + x];
            rows[y][u] = s;
        }
    std::array<float, FeaturePrint::layoutCount> out{};
    int k = 0;
    double norm = 0;
    for (int s = 1; s <= K; ++s)
        for (int u = 0; u <= s; ++u) {
            const int v = s - u;
            double sum = 0;
            for (int y = 0; y < L; ++y)
                sum += c[size_t(v) * L + y] * rows[y][u];
            out[size_t(k++)] = float(sum);
            norm += sum * sum;
        }
    norm = std::sqrt(norm);
    // The coefficients' length is L times the spread of the plane's coarse shape.
    *length = float(norm / L);
    if (norm / L < flatLevel)
        out.fill(0.f);
    else
        for (float& v : out)
            v = float(v / norm);
    return out;
}

double halfDistance(const std::array<float, FeaturePrint::layoutCount>& a,
                    const std::array<float, FeaturePrint::layoutCount>& b)
{
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i)
        s += double(a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s) / 2;
}

// How far apart two layouts are, 0 … 1: luma, with the colour planes joining in as
// far as both pictures have colour to compare.
double layoutDistance(const FeaturePrint& a, const FeaturePrint& b)
{
    const bool flatA = a.energy[0] < flatLevel, flatB = b.energy[0] < flatLevel;
    double d = flatA && flatB ? 0 : flatA != flatB ? 1 : halfDistance(a.layout[0], b.layout[0]);
    double weights = 1;
    for (int c = 1; c < 3; ++c) {
        const double w = std::min(1.0, std::min(a.energy[size_t(c)], b.energy[size_t(c)]) / flatLevel);
        if (w <= 0)
            continue;
        d += w * halfDistance(a.layout[size_t(c)], b.layout[size_t(c)]);
        weights += w;
    }
    return d / weights;
}

// The part of a window of the detail plane, A × A samples, between fractions
// left, top, right and bottom cut from each side (negative: beyond the edge,
// where the edge repeats).
void sample(const FeaturePrint& p, const std::array<double, 4>& w, float* out)
{
    int xi[A], yi[A];
    float fx[A], fy[A];
    const auto axis = [](double from, double span, int* index, float* frac) {
        for (int i = 0; i < A; ++i) {
            const double x = std::clamp((from + span * (i + 0.5) / A) * D - 0.5, 0.0, D - 1.0001);
            index[i] = int(x);
            frac[i] = float(x - index[i]);
        }
    };
    axis(w[0], 1 - w[0] - w[2], xi, fx);
    axis(w[1], 1 - w[1] - w[3], yi, fy);
    for (int j = 0; j < A; ++j) {
        const float* r0 = p.detail.data() + size_t(yi[j]) * D;
        const float* r1 = r0 + D;
        const float b = fy[j], a = 1 - b;
        for (int i = 0; i < A; ++i) {
            const int x = xi[i];
            const float top = r0[x] + (r0[x + 1] - r0[x]) * fx[i];
            const float bottom = r1[x] + (r1[x + 1] - r1[x]) * fx[i];
            out[j * A + i] = top * a + bottom * b;
        }
    }
}

// Takes the shading out (the plane minus its 5 × 5 box average, the edges
// repeated) and centres it; returns the spread that is left.
double detailOnly(float* v)
{
    constexpr int r = 2, n = 2 * r + 1;
    float rows[A * A];
    for (int y = 0; y < A; ++y) {
        const float* line = v + y * A;
        float sum = 0;
        for (int d = -r; d <= r; ++d)
            sum += line[std::clamp(d, 0, A - 1)];
        for (int x = 0; x < A; ++x) {
            rows[y * A + x] = sum / n;
            sum += line[std::min(x + r + 1, A - 1)] - line[std::max(x - r, 0)];
        }
    }
    double mean = 0;
    for (int x = 0; x < A; ++x) {
        float sum = 0;
        for (int d = -r; d <= r; ++d)
            sum += rows[std::clamp(d, 0, A - 1) * A + x];
        for (int y = 0; y < A; ++y) {
            const float shaded = v[y * A + x] - sum / n;
            sum += rows[std::min(y + r + 1, A - 1) * A + x] - rows[std::max(y - r, 0) * A + x];
            v[y * A + x] = shaded;
            mean += shaded;
        }
    }
    mean /= double(A) * A;
    double var = 0;
    for (int k = 0; k < A * A; ++k) {
        v[k] = float(v[k] - mean);
        var += double(v[k]) * v[k];
    }
    return std::sqrt(var / (double(A) * A));
}

// What one print is compared against, made once per comparison: its whole detail
// with the shading out, and the profiles the cuts are first guessed from.
struct Target {
    float detail[A * A];
    double spread = 0;
    std::array<double, D> columns{}, rows{};
};

// The column (axis 0) or row (axis 1) means of the detail plane.
std::array<double, D> profile(const FeaturePrint& p, int axis)
{
    std::array<double, D> out{};
    for (int y = 0; y < D; ++y)
        for (int x = 0; x < D; ++x)
            out[size_t(axis == 0 ? x : y)] += p.detail[size_t(y) * D + x] / double(D);
    return out;
}

void prepare(const FeaturePrint& q, Target& t)
{
    sample(q, {0, 0, 0, 0}, t.detail);
    t.spread = detailOnly(t.detail);
    t.columns = profile(q, 0);
    t.rows = profile(q, 1);
}

// 1 − the correlation of the window's detail with the target's. Below noise-level
// contrast the correlation is not trusted: it counts as disagreement, so pictures
// without detail never look alike here.
double mismatch(const FeaturePrint& p, const std::array<double, 4>& w, const Target& t)
{
    float window[A * A];
    sample(p, w, window);
    const double spread = detailOnly(window);
    double cov = 0;
    for (int k = 0; k < A * A; ++k)
        cov += double(window[k]) * t.detail[k];
    cov /= double(A) * A;
    return 1 - cov / std::max(spread * t.spread, detailNoise * detailNoise);
}

// The best cuts of one axis of p to match that axis of q, by the correlation of
// their profiles' changes: a few candidates, best first.
std::vector<std::pair<double, double>> axisCuts(const std::array<double, D>& p, const std::array<double, D>& q)
{
    constexpr int n = 32;
    const auto resampled = [](const std::array<double, D>& v, double a, double b, std::array<double, n>& out) {
        const double s = 1 - a - b;
        for (int i = 0; i < n; ++i) {
            const double x = std::clamp((a + s * (i + 0.5) / n) * D - 0.5, 0.0, D - 1.0001);
            const int xi = int(x);
            out[size_t(i)] = v[size_t(xi)] * (1 - (x - xi)) + v[size_t(xi) + 1] * (x - xi);
        }
        for (int i = n - 1; i > 0; --i)
            out[size_t(i)] -= out[size_t(i) - 1];
        out[0] = 0;
    };
    std::array<double, n> qv{}, pv{};
    resampled(q, 0, 0, qv);
    double qq = 0;
    for (double v : qv)
        qq += v * v;
    std::vector<std::tuple<double, double, double>> scored;
    for (int ai = 0; ai <= 10; ++ai)
        for (int bi = 0; bi <= 10; ++bi) {
            const double a = cropMin + 0.02 * ai, b = cropMin + 0.02 * bi;
            if (a + b < -0.06)
                continue;
            resampled(p, a, b, pv);
            double pq = 0, pp = 0;
            for (int i = 0; i < n; ++i) {
                pq += pv[size_t(i)] * qv[size_t(i)];
                pp += pv[size_t(i)] * pv[size_t(i)];
            }
            scored.emplace_back(-pq / std::sqrt((pp + 1e-9) * (qq + 1e-9)), a, b);
        }
    std::partial_sort(scored.begin(), scored.begin() + 3, scored.end());
    std::vector<std::pair<double, double>> best;
    for (int i = 0; i < 3; ++i)
        best.emplace_back(std::get<1>(scored[size_t(i)]), std::get<2>(scored[size_t(i)]));
    return best;
}

// The smallest mismatch of a window of p with the whole of q.
double aligned(const FeaturePrint& p, const FeaturePrint& q)
{
    Target t;
    prepare(q, t);
    std::vector<std::array<double, 4>> starts = {{0, 0, 0, 0}};
    for (const auto& [l, r] : axisCuts(profile(p, 0), t.columns))
        for (const auto& [top, bottom] : axisCuts(profile(p, 1), t.rows))
            starts.push_back({l, top, r, bottom});
    double best = 2;
    std::array<double, 4> at{};
    for (const auto& w : starts) {
        const double m = mismatch(p, w, t);
        if (m < best) {
            best = m;
            at = w;
        }
    }
    // Refine one side at a time, halving the step whenever no side improves.
    for (double step = 0.01; step > 0.002;) {
        bool improved = false;
        for (size_t k = 0; k < 4; ++k)
            for (double sign : {-1.0, 1.0}) {
                std::array<double, 4> w = at;
                w[k] = std::clamp(w[k] + sign * step, cropMin, cropMax);
                const double m = mismatch(p, w, t);
                if (m < best - 1e-9) {
                    best = m;
                    at = w;
                    improved = true;
                }
            }
        if (!improved)
            step /= 2;
    }
    return best;
}

bool finite(const FeaturePrint& p)
{
    const auto ok = [](float v) { return std::isfinite(v); };
    return std::all_of(p.energy.begin(), p.energy.end(), ok) && std::all_of(p.mean.begin(), p.mean.end(), ok)
        && std::all_of(p.layout.begin(), p.layout.end(),
                       [&](const auto& l) { return std::all_of(l.begin(), l.end(), ok); })
        && std::all_of(p.detail.begin(), p.detail.end(), ok);
}

} // namespace

std::optional<FeaturePrint> featurePrint(const QImage& source)
{
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // Box averages on a D × D grid, each cell the mean of the pixels falling in it.
    std::vector<double> sums(size_t(3) * D * D, 0.0), counts(size_t(D) * D, 0.0);
    std::vector<int> column(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        column[size_t(x)] = int(qint64(x) * D / w);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int row = int(qint64(y) * D / h) * D;
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(row + column[size_t(x)]);
            const QRgb px = line[x];
            const double r = qRed(px), g = qGreen(px), b = qBlue(px);
            sums[k] += 0.299 * r + 0.587 * g + 0.114 * b;
            sums[k + size_t(D) * D] += r - g;
            sums[k + size_t(2) * D * D] += (r + g) / 2 - b;
            counts[k] += 1;
        }
    }
    FeaturePrint print;
    // A picture narrower than the grid leaves cells empty; they take their
    // left or upper neighbour.
    std::array<Plane, 3> planes;
    for (int c = 0; c < 3; ++c) {
        Plane& plane = planes[size_t(c)];
        plane.resize(size_t(D) * D);
        for (int k = 0; k < D * D; ++k) {
            if (counts[size_t(k)] > 0)
                plane[size_t(k)] = float(sums[size_t(c) * D * D + size_t(k)] / counts[size_t(k)]);
            else
                plane[size_t(k)] = k % D > 0 ? plane[size_t(k) - 1] : k >= D ? plane[size_t(k) - D] : 0.f;
        }
        Plane half(size_t(L) * L);
        double mean = 0;
        for (int y = 0; y < L; ++y)
            for (int x = 0; x < L; ++x) {
                const size_t k = size_t(2 * y) * D + size_t(2 * x);
                half[size_t(y) * L + x] = (plane[k] + plane[k + 1] + plane[k + D] + plane[k + D + 1]) / 4;
                mean += half[size_t(y) * L + x];
            }
        print.mean[size_t(c)] = float(mean / (L * L));
        print.layout[size_t(c)] = layoutOf(half, &print.energy[size_t(c)]);
    }
    std::copy(planes[0].begin(), planes[0].end(), print.detail.begin());
    return print;
}

std::optional<float> distance(const FeaturePrint& a, const FeaturePrint& b)
{
    if (a.revision != b.revision || a.revision != FeaturePrint::currentRevision || !finite(a) || !finite(b))
        return std::nullopt;
    // Two flat pictures (a blank page, a lens cap) differ only in their colour.
    if (a.energy[0] < flatLevel && b.energy[0] < flatLevel) {
        double apart = 0;
        for (size_t c = 0; c < 3; ++c)
            apart += std::abs(a.mean[c] - b.mean[c]) / (c == 0 ? 1 : 2);
        return float(std::min(1.0, apart / flatColours));
    }
    const double layout = layoutDistance(a, b);
    if (layout >= layoutGate)
        return float(scale.back().second - (1 - layout) / (1 - layoutGate) * (scale.back().second - unrelatedFloor));
    return float(scaled(std::min(aligned(a, b), aligned(b, a))));
}

} // namespace Vision
