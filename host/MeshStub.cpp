// Stand-in for the mesh model until the meshes work lands: copying and
// destroying the record, and the document's hooks.
#include "Mesh.h"

namespace qxh {

std::unique_ptr<Mesh> copyMesh(const Mesh& m) { return std::make_unique<Mesh>(m); }

void MeshDeleter::operator()(Mesh* m) const { delete m; }

void selectAllVertices(Mesh&, bool) {}

bool meshBounds(const Mesh&, double&, double&, double&, double&) { return false; }

}  // namespace qxh
