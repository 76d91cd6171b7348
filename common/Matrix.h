#pragma once
// Small fixed-size matrix of scalars, header only. Elements are stored row after row: element
// (r, c) at position r * Cols + c, rows and columns counted from 0. A Cols == 1 matrix is a
// column vector.

#include <cmath>
#include <cstddef>

enum class MatrixInit { Zero, Identity };

template <unsigned Rows, unsigned Cols, typename T>
struct Matrix {
    static_assert(Rows > 0 && Cols > 0, "a matrix has at least one element");
    static constexpr unsigned rows = Rows;
    static constexpr unsigned cols = Cols;

    T data[Rows * Cols];

    // All zeros.
    Matrix() : Matrix(MatrixInit::Zero) {}
    // All zeros, or 1 where the row equals the column.
    explicit Matrix(MatrixInit init) {
        for (unsigned r = 0; r < Rows; ++r)
            for (unsigned c = 0; c < Cols; ++c) (*this)(r, c) = (init == MatrixInit::Identity && r == c) ? T(1) : T(0);
    }

    T& operator()(unsigned r, unsigned c) { return data[r * Cols + c]; }
    const T& operator()(unsigned r, unsigned c) const { return data[r * Cols + c]; }
    // Element i in storage order (for vectors: component i).
    T& operator[](std::size_t i) { return data[i]; }
    const T& operator[](std::size_t i) const { return data[i]; }
};

// Sum of the squares of all elements, visited in row order.
template <unsigned R, unsigned C, typename T>
T calcSquareSumNorm(const Matrix<R, C, T>& m) {
    T sum = T(0);
    for (unsigned i = 0; i < R * C; ++i) sum += m.data[i] * m.data[i];
    return sum;
}

template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> operator+(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    Matrix<R, C, T> out;
    for (unsigned i = 0; i < R * C; ++i) out.data[i] = a.data[i] + b.data[i];
    return out;
}

template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> operator-(const Matrix<R, C, T>& a, const Matrix<R, C, T>& b) {
    Matrix<R, C, T> out;
    for (unsigned i = 0; i < R * C; ++i) out.data[i] = a.data[i] - b.data[i];
    return out;
}

template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> operator-(const Matrix<R, C, T>& a) {
    Matrix<R, C, T> out;
    for (unsigned i = 0; i < R * C; ++i) out.data[i] = -a.data[i];
    return out;
}

template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> operator*(const Matrix<R, C, T>& a, T s) {
    Matrix<R, C, T> out;
    for (unsigned i = 0; i < R * C; ++i) out.data[i] = a.data[i] * s;
    return out;
}

template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> operator/(const Matrix<R, C, T>& a, T s) {
    Matrix<R, C, T> out;
    for (unsigned i = 0; i < R * C; ++i) out.data[i] = a.data[i] / s;
    return out;
}

// Matrix product.
template <unsigned R, unsigned K, unsigned C, typename T>
Matrix<R, C, T> operator*(const Matrix<R, K, T>& a, const Matrix<K, C, T>& b) {
    Matrix<R, C, T> out;
    for (unsigned r = 0; r < R; ++r)
        for (unsigned c = 0; c < C; ++c) {
            T sum = T(0);
            for (unsigned k = 0; k < K; ++k) sum += a(r, k) * b(k, c);
            out(r, c) = sum;
        }
    return out;
}

template <unsigned R, unsigned C, typename T>
Matrix<C, R, T> transpose(const Matrix<R, C, T>& m) {
    Matrix<C, R, T> out;
    for (unsigned r = 0; r < R; ++r)
        for (unsigned c = 0; c < C; ++c) out(c, r) = m(r, c);
    return out;
}

// The argument times the reciprocal of its length; an all-zero argument gives not-a-number
// elements (a direction that does not exist must not look like one).
template <unsigned R, unsigned C, typename T>
Matrix<R, C, T> normalize(const Matrix<R, C, T>& m) {
    const T inv = T(1) / std::sqrt(calcSquareSumNorm(m));
    return m * inv;
}
