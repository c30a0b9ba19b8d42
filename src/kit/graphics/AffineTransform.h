#pragma once

#include <cmath>

#include "kit/graphics/Geometry.h"

namespace tovik::kit {

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Radians; positive turns from the x axis towards the y axis (clockwise on screen).
    static AffineTransform rotation(double angle) {
        return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform first, then `then`.
    AffineTransform concatenating(const AffineTransform& then) const {
        return {a * then.a + b * then.c,       a * then.b + b * then.d,       c * then.a + d * then.c,
                c * then.b + d * then.d,       tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty};
    }
    // The identity for a transform that cannot be inverted (a scale of 0).
    AffineTransform inverted() const {
        double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    bool operator==(const AffineTransform&) const = default;
};

}  // namespace tovik::kit
