// Clipping in camera space, plane by plane (Sutherland and Hodgman): the near plane first,
// then the guard band's four sides; a vertex on a plane is inside it.
#include "kit3d/clipping.h"

namespace machine::kit3d {

void clip_polygon(const CameraData& c, std::vector<ClipVertex>* polygon, std::vector<ClipVertex>* scratch) {
    for (int plane = 0; plane < 5 && !polygon->empty(); ++plane) {
        scratch->clear();
        size_t n = polygon->size();
        for (size_t i = 0; i < n; ++i) {
            const ClipVertex& a = (*polygon)[i];
            const ClipVertex& b = (*polygon)[(i + 1) % n];
            float da = plane_distance(c, plane, a.p), db = plane_distance(c, plane, b.p);
            if (da >= 0) scratch->push_back(a);
            if ((da >= 0) != (db >= 0)) {
                float t = da / (da - db);
                ClipVertex m;
                m.p = {a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t, a.p.z + (b.p.z - a.p.z) * t};
                m.u = a.u + (b.u - a.u) * t;
                m.v = a.v + (b.v - a.v) * t;
                m.intensity = a.intensity + (b.intensity - a.intensity) * t;
                scratch->push_back(m);
            }
        }
        std::swap(*polygon, *scratch);
    }
}

}  // namespace machine::kit3d
