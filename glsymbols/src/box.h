// Boxes and cubes centred on the origin, used inside Lumetra by the axis symbol.
// Not part of the library's public interface.
#pragma once

#include "lumetra/globject.h"

/// Box centred on the origin with the given sizes along x, y and z.
class CGLBox : public CGLObject {
public:
    CGLBox(double x = 1.0, double y = 1.0, double z = 1.0) : m_dX(x), m_dY(y), m_dZ(z) {}
    ~CGLBox() override = default;

protected:
    /// Six quads with outward normals: +Z, -Z, +Y, -Y, +X, -X.
    void DrawGeometry() override;

private:
    double m_dX;
    double m_dY;
    double m_dZ;
};

/// Box with three equal sizes.
class CGLCube : public CGLBox {
public:
    explicit CGLCube(double size = 1.0) : CGLBox(size, size, size) {}
    ~CGLCube() override = default;
};
