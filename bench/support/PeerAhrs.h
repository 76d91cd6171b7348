#pragma once
// The two public attitude filters the fusion engine is measured against, written from their
// papers' equations: Madgwick's gradient-descent filter (S. Madgwick, "An efficient orientation
// filter for inertial and inertial/magnetic sensor arrays", 2010) and Mahony's explicit
// complementary filter (R. Mahony, T. Hamel, J.-M. Pflimlin, "Nonlinear complementary filters on
// the special orthogonal group", 2008). Quaternion (w, x, y, z) from the sensor to the earth
// frame of the papers; gyro rad/s, accelerometer and magnetometer in any units.
#include <cmath>

namespace peer {

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
    void normalise() {
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        if (n > 0) {
            w /= n;
            x /= n;
            y /= n;
            z /= n;
        }
    }
};

inline bool unit(double& x, double& y, double& z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    if (!(n > 0)) return false;
    x /= n;
    y /= n;
    z /= n;
    return true;
}

class Madgwick {
public:
    explicit Madgwick(double beta = 0.4) : beta(beta) {}
    void update(double gx, double gy, double gz, double ax, double ay, double az, double mx, double my, double mz,
                double dt) {
        const double q0 = q.w, q1 = q.x, q2 = q.y, q3 = q.z;
        // Rate of change from the gyro: 1/2 q (x) (0, g).
        double d0 = 0.5 * (-q1 * gx - q2 * gy - q3 * gz);
        double d1 = 0.5 * (q0 * gx + q2 * gz - q3 * gy);
        double d2 = 0.5 * (q0 * gy - q1 * gz + q3 * gx);
        double d3 = 0.5 * (q0 * gz + q1 * gy - q2 * gx);
        if (unit(ax, ay, az) && unit(mx, my, mz)) {
            // The field in the earth frame, turned into the north-down plane: b = (bx, 0, bz).
            const double hx = mx * (q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3) + 2 * my * (q1 * q2 - q0 * q3) +
                              2 * mz * (q1 * q3 + q0 * q2);
            const double hy = 2 * mx * (q1 * q2 + q0 * q3) + my * (q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3) +
                              2 * mz * (q2 * q3 - q0 * q1);
            const double bx = std::sqrt(hx * hx + hy * hy);
            const double bz = 2 * mx * (q1 * q3 - q0 * q2) + 2 * my * (q2 * q3 + q0 * q1) +
                              mz * (q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3);
            // Objective function f and its Jacobian J; the step is J^T f.
            const double f[6] = {2 * (q1 * q3 - q0 * q2) - ax,
                                 2 * (q0 * q1 + q2 * q3) - ay,
                                 2 * (0.5 - q1 * q1 - q2 * q2) - az,
                                 2 * bx * (0.5 - q2 * q2 - q3 * q3) + 2 * bz * (q1 * q3 - q0 * q2) - mx,
                                 2 * bx * (q1 * q2 - q0 * q3) + 2 * bz * (q0 * q1 + q2 * q3) - my,
                                 2 * bx * (q0 * q2 + q1 * q3) + 2 * bz * (0.5 - q1 * q1 - q2 * q2) - mz};
            const double J[6][4] = {{-2 * q2, 2 * q3, -2 * q0, 2 * q1},
                                    {2 * q1, 2 * q0, 2 * q3, 2 * q2},
                                    {0, -4 * q1, -4 * q2, 0},
                                    {-2 * bz * q2, 2 * bz * q3, -4 * bx * q2 - 2 * bz * q0, -4 * bx * q3 + 2 * bz * q1},
                                    {-2 * bx * q3 + 2 * bz * q1, 2 * bx * q2 + 2 * bz * q0, 2 * bx * q1 + 2 * bz * q3,
                                     -2 * bx * q0 + 2 * bz * q2},
                                    {2 * bx * q2, 2 * bx * q3 - 4 * bz * q1, 2 * bx * q0 - 4 * bz * q2, 2 * bx * q1}};
            double s[4] = {0, 0, 0, 0};
            for (int i = 0; i < 6; ++i)
                for (int k = 0; k < 4; ++k) s[k] += J[i][k] * f[i];
            const double n = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2] + s[3] * s[3]);
            if (n > 0) {
                d0 -= beta * s[0] / n;
                d1 -= beta * s[1] / n;
                d2 -= beta * s[2] / n;
                d3 -= beta * s[3] / n;
            }
        }
        q.w += d0 * dt;
        q.x += d1 * dt;
        q.y += d2 * dt;
        q.z += d3 * dt;
        q.normalise();
    }
    Quat q;
    double beta;
};

class Mahony {
public:
    explicit Mahony(double kp = 1.0, double ki = 0.3) : kp(kp), ki(ki) {}
    void update(double gx, double gy, double gz, double ax, double ay, double az, double mx, double my, double mz,
                double dt) {
        const double q0 = q.w, q1 = q.x, q2 = q.y, q3 = q.z;
        if (unit(ax, ay, az) && unit(mx, my, mz)) {
            // Reference directions of gravity (v) and of the field (w) in the sensor frame.
            const double hx = 2 * mx * (0.5 - q2 * q2 - q3 * q3) + 2 * my * (q1 * q2 - q0 * q3) +
                              2 * mz * (q1 * q3 + q0 * q2);
            const double hy = 2 * mx * (q1 * q2 + q0 * q3) + 2 * my * (0.5 - q1 * q1 - q3 * q3) +
                              2 * mz * (q2 * q3 - q0 * q1);
            const double bx = std::sqrt(hx * hx + hy * hy);
            const double bz = 2 * mx * (q1 * q3 - q0 * q2) + 2 * my * (q2 * q3 + q0 * q1) +
                              2 * mz * (0.5 - q1 * q1 - q2 * q2);
            const double vx = 2 * (q1 * q3 - q0 * q2), vy = 2 * (q0 * q1 + q2 * q3),
                         vz = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
            const double wx = 2 * bx * (0.5 - q2 * q2 - q3 * q3) + 2 * bz * (q1 * q3 - q0 * q2);
            const double wy = 2 * bx * (q1 * q2 - q0 * q3) + 2 * bz * (q0 * q1 + q2 * q3);
            const double wz = 2 * bx * (q0 * q2 + q1 * q3) + 2 * bz * (0.5 - q1 * q1 - q2 * q2);
            // The error: measured x reference, summed over both directions.
            const double ex = (ay * vz - az * vy) + (my * wz - mz * wy);
            const double ey = (az * vx - ax * vz) + (mz * wx - mx * wz);
            const double ez = (ax * vy - ay * vx) + (mx * wy - my * wx);
            ix += ki * ex * dt;
            iy += ki * ey * dt;
            iz += ki * ez * dt;
            gx += kp * ex + ix;
            gy += kp * ey + iy;
            gz += kp * ez + iz;
        }
        q.w += 0.5 * (-q1 * gx - q2 * gy - q3 * gz) * dt;
        q.x += 0.5 * (q0 * gx + q2 * gz - q3 * gy) * dt;
        q.y += 0.5 * (q0 * gy - q1 * gz + q3 * gx) * dt;
        q.z += 0.5 * (q0 * gz + q1 * gy - q2 * gx) * dt;
        q.normalise();
    }
    Quat q;
    double kp, ki;
    double ix = 0, iy = 0, iz = 0;
};

}  // namespace peer
