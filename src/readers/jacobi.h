// Eigenvalues and eigenvectors of a small symmetric matrix, by cyclic
// Jacobi rotations: exact to rounding for the 3x3 inertia tensors and the
// 4x4 superposition matrices the programs need, and never stuck.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace readers {

template <std::size_t N>
using Square = std::array<std::array<double, N>, N>;

// Diagonalises the symmetric matrix `a` in place: afterwards its diagonal
// holds the eigenvalues. When `vectors` is given, its column k becomes the
// unit eigenvector of a[k][k] (it starts as the identity). At most 50
// sweeps; stops when the off-diagonal squares sum below 1e-30.
template <std::size_t N>
void jacobi_diagonalise(Square<N>& a, Square<N>* vectors = nullptr) {
    if (vectors)
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j) (*vectors)[i][j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0.0;
        for (std::size_t p = 0; p < N; ++p)
            for (std::size_t q = p + 1; q < N; ++q) off += a[p][q] * a[p][q];
        if (off < 1e-30) return;
        for (std::size_t p = 0; p < N; ++p)
            for (std::size_t q = p + 1; q < N; ++q) {
                if (std::fabs(a[p][q]) < 1e-300) continue;
                double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                auto turn = [c, s](double& x, double& y) {
                    double xp = x, yq = y;
                    x = c * xp - s * yq;
                    y = s * xp + c * yq;
                };
                for (std::size_t k = 0; k < N; ++k) turn(a[k][p], a[k][q]);
                for (std::size_t k = 0; k < N; ++k) turn(a[p][k], a[q][k]);
                if (vectors)
                    for (std::size_t k = 0; k < N; ++k) turn((*vectors)[k][p], (*vectors)[k][q]);
            }
    }
}

}  // namespace readers
