// Matrix arithmetic of the kit and the matrix operations of the seam.
#include <cmath>
#include <cstdint>

#include "kit3d/kit_state.h"

namespace machine::kit3d {

FixedReal to_fixed(double v) {
    double scaled = std::trunc(v * 65536.0);
    if (!(scaled > INT32_MIN)) return scaled != scaled ? 0 : INT32_MIN;  // NaN gives 0
    if (scaled > INT32_MAX) return INT32_MAX;
    return static_cast<FixedReal>(scaled);
}

Mat multiply(const Mat& a, const Mat& b) {
    Mat r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Mat translation(double x, double y, double z) {
    Mat r;
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

Mat rotation(double ax, double ay, double az, double degrees) {
    Mat r;
    double length = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(length > 0) || !std::isfinite(length)) return r;  // no axis: no turn
    ax /= length;
    ay /= length;
    az /= length;
    double a = degrees * (M_PI / 180.0);
    double c = std::cos(a), s = std::sin(a), t = 1 - c;
    r.m[0][0] = t * ax * ax + c;
    r.m[0][1] = t * ax * ay - s * az;
    r.m[0][2] = t * ax * az + s * ay;
    r.m[1][0] = t * ax * ay + s * az;
    r.m[1][1] = t * ay * ay + c;
    r.m[1][2] = t * ay * az - s * ax;
    r.m[2][0] = t * ax * az - s * ay;
    r.m[2][1] = t * ay * az + s * ax;
    r.m[2][2] = t * az * az + c;
    return r;
}

Mat combine(const Mat& existing, const Mat& x, int mode) {
    switch (mode) {
        case combine_replace: return x;
        case combine_before: return multiply(existing, x);
        case combine_after: return multiply(x, existing);
        default: return existing;
    }
}

void orthonormalise(Mat* matrix) {
    double(&m)[4][4] = matrix->m;
    double axis[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) axis[c][r] = m[r][c];
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < c; ++p) {
            double d = axis[c][0] * axis[p][0] + axis[c][1] * axis[p][1] + axis[c][2] * axis[p][2];
            for (int r = 0; r < 3; ++r) axis[c][r] -= d * axis[p][r];
        }
        double length = std::sqrt(axis[c][0] * axis[c][0] + axis[c][1] * axis[c][1] + axis[c][2] * axis[c][2]);
        if (!(length > 1e-12)) return;  // degenerate: leave it as it is
        for (int r = 0; r < 3; ++r) axis[c][r] /= length;
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[r][c] = axis[c][r];
}

Vec3 rotate_direction(const Mat& m, Vec3 d) {
    double out[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        double length = std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
        double k = (c == 0 ? d.x : c == 1 ? d.y : d.z) / (length > 0 ? length : 1);
        for (int r = 0; r < 3; ++r) out[r] += m.m[r][c] * k;
    }
    return {float(out[0]), float(out[1]), float(out[2])};
}

}  // namespace machine::kit3d

using namespace machine::kit3d;

Matrix create_matrix() { return Matrix(kit().matrices.add(std::make_unique<Mat>())); }

void destroy_matrix(Matrix matrix) { kit().matrices.remove(int32_t(matrix)); }

void set_matrix_identity(Matrix matrix) {
    if (Mat* m = kit().matrices.get(int32_t(matrix))) *m = Mat();
}

void translate_matrix(Matrix matrix, FixedReal x, FixedReal y, FixedReal z, int combine_mode) {
    if (Mat* m = kit().matrices.get(int32_t(matrix)))
        *m = combine(*m, translation(from_fixed(x), from_fixed(y), from_fixed(z)), combine_mode);
}

void rotate_matrix(Matrix matrix, FixedReal axis_x, FixedReal axis_y, FixedReal axis_z, FixedReal degrees,
                   int combine_mode) {
    if (Mat* m = kit().matrices.get(int32_t(matrix)))
        *m = combine(*m, rotation(from_fixed(axis_x), from_fixed(axis_y), from_fixed(axis_z), from_fixed(degrees)),
                     combine_mode);
}

void reset_modelling_transform() { kit().modelling_transform = Mat(); }
