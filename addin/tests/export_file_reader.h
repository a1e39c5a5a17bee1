// The Velkora export file (".tdf") read back by its layout, to its last byte: the header,
// the solver records of parts, links and loads, gravity, trajectories, curves, the study
// record and the mesh section.
#pragma once

#include "platform/archive/archive.h"
#include "platform/archive/file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tvk_model_test {

// ---- the mesh section ----

struct MeshFace {
  std::int32_t number = 0;
  // True when the flag read for the face is exactly 1; any other value means that no appearance
  // floats follow it in the file.
  bool hasAppearance = false;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<std::int32_t, 3>> triangles;
  // Parallel to triangles: normals[i] holds the nine floats read just before the three indices of
  // triangles[i].
  std::vector<std::array<float, 9>> normals;
};
struct MeshBody {
  std::wstring name;
  std::int32_t state = 0;
  std::array<float, 9> appearance{};
  std::vector<MeshFace> faces;
};
struct MeshPart {
  std::wstring name;
  std::int32_t state = 0;
  std::array<double, 12> placement{};
  std::vector<MeshBody> bodies;
};
// partCount keeps the count as read, so a test can compare it with parts.size(). A zero or
// negative count leaves parts empty.
struct MeshSection {
  std::int32_t partCount = 0;
  std::vector<MeshPart> parts;
};

// Reads the section: as many part records as its count says.
inline MeshSection ReadMeshSection(CArchive& ar)
{
  MeshSection section;
  ar >> section.partCount;
  for (int p = 0; p < section.partCount; ++p) {
    MeshPart part;
    ar >> part.name >> part.state;
    for (double& v : part.placement) ar >> v;
    std::int32_t bodies = 0;
    ar >> bodies;
    for (int b = 0; b < bodies; ++b) {
      MeshBody body;
      ar >> body.name >> body.state;
      for (float& v : body.appearance) ar >> v;
      std::int32_t faces = 0;
      ar >> faces;
      for (int f = 0; f < faces; ++f) {
        MeshFace face;
        std::int32_t given = 0;
        ar >> face.number >> given;
        face.hasAppearance = given == 1;
        float ignored = 0;
        // The face's nine appearance floats are present only with the flag at 1. They are dropped,
        // but must still be read, or the first of them would be taken for the vertex count.
        if (given == 1) {
          for (int k = 0; k < 9; ++k) ar >> ignored;
        }
        std::int32_t count = 0;
        ar >> count;
        for (int v = 0; v < count; ++v) {
          std::array<float, 3> vertex{};
          ar >> vertex[0] >> vertex[1] >> vertex[2];
          face.vertices.push_back(vertex);
        }
        // The same variable now takes the triangle count; the vertex loop above is done with its
        // old value.
        ar >> count;
        for (int t = 0; t < count; ++t) {
          std::array<float, 9> normals{};
          // Within a triangle's record the nine normal floats come before the three vertex
          // indices, the reverse of the order of the fields in MeshFace.
          for (float& n : normals) ar >> n;
          std::array<std::int32_t, 3> indices{};
          ar >> indices[0] >> indices[1] >> indices[2];
          face.normals.push_back(normals);
          face.triangles.push_back(indices);
        }
        body.faces.push_back(face);
      }
      part.bodies.push_back(body);
    }
    section.parts.push_back(part);
  }
  return section;
}

// For bytes that hold a mesh section and nothing else, such as ExportFile::meshBytes.
inline MeshSection ReadSection(const std::vector<std::uint8_t>& bytes)
{
  CMemFile file(bytes);
  CArchive ar(file, CArchive::load);
  MeshSection section = ReadMeshSection(ar);
  // A non-fatal check: leftover bytes fail the test, yet the section is still returned for the
  // checks that follow.
  EXPECT_EQ(ar.Remaining(), 0u);
  return section;
}

// ---- the whole file ----

struct ExportPart {
  std::wstring name;
  double mass = 0;
  std::array<double, 24> values{};  // centre of gravity, inertia, origin, axes
};
// Holds part of the link record; the doubles and mobility integers after the centre are read and
// dropped.
struct ExportLink {
  std::int32_t code = 0;
  std::wstring name, part1, part2;
  std::array<double, 3> centre{};
};
// Holds part of the load record; the two curve names, the link, the abscissa, the component and
// the trailing doubles are read and dropped.
struct ExportLoad {
  std::int32_t type = 0, mode = 0;
  std::wstring name, part1, part2;
  std::int32_t weight = 0;
  std::array<double, 12> vectors{};  // points 1 and 2, force, moment
};
struct ExportCurve {
  std::wstring name;
  std::int32_t family = 0;
  std::int32_t position = -1;  // written for the families 0 to 3 only
  std::int32_t reference = -1, flag = 0, quantity = 0, component = 0;
};
struct ExportStudy {
  // hypers and motions are also the numbers of records that follow the study's own fields, whose
  // contents are not kept.
  std::int32_t hypers = 0, motions = 0, positions = 0, kind = 0;
  std::wstring comment, name;
  double duration = 0;
};
struct ExportFile {
  std::wstring header;
  double version = 0;
  std::int64_t time = 0;
  std::wstring studyName, folderId, baseName;
  std::int32_t changeCounter = 0;
  std::vector<ExportPart> parts;
  std::vector<ExportLink> links;
  std::vector<ExportLoad> loads;
  std::array<double, 3> gravity{};
  std::vector<std::array<double, 3>> trajectories;
  std::vector<ExportCurve> curves;
  ExportStudy study;
  std::vector<std::uint8_t> meshBytes;  // the mesh section as it stands in the file
  MeshSection mesh;
  std::uint64_t bytesLeft = 0;  // after the mesh section: 0 for a whole file
};

namespace export_reader_detail {
// values must have room for count doubles; each caller passes the size of its own array.
inline void Doubles(CArchive& ar, double* values, int count)
{
  for (int i = 0; i < count; ++i) ar >> values[i];
}
// Moves the archive past values the tests don't keep, so that the next read starts on the right
// field.
inline void Skip(CArchive& ar, int doubles)
{
  double ignored = 0;
  for (int i = 0; i < doubles; ++i) ar >> ignored;
}
}  // namespace export_reader_detail

/// A file's bytes (none when it cannot be read).
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that did not open gives a stream already at its end, hence an empty vector and no error
  // here.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Reads the file's bytes by the layout; the archive's exception when it is shorter.
inline ExportFile ReadExportFile(const std::vector<std::uint8_t>& bytes)
{
  using namespace export_reader_detail;
  CMemFile file(bytes);
  CArchive ar(file, CArchive::load);
  ExportFile out;
  ar >> out.header >> out.version >> out.time >> out.studyName >> out.folderId >> out.baseName >> out.changeCounter;
  // Reused for each list in turn: parts, links, loads, trajectories and curves each start with
  // their own count.
  std::int32_t count = 0;
  ar >> count;
  for (int i = 0; i < count; ++i) {
    ExportPart part;
    ar >> part.name >> part.mass;
    Doubles(ar, part.values.data(), 24);
    out.parts.push_back(part);
  }
  ar >> count;
  for (int i = 0; i < count; ++i) {
    ExportLink link;
    ar >> link.code >> link.name >> link.part1 >> link.part2;
    Doubles(ar, link.centre.data(), 3);
    // 20 doubles in all, which sit between the centre and the six mobility integers.
    Skip(ar, 9 + 7 + 4);  // axes, parameters, friction to bearing length
    std::int32_t mobility = 0;
    for (int k = 0; k < 6; ++k) ar >> mobility;
    out.links.push_back(link);
  }
  ar >> count;
  for (int i = 0; i < count; ++i) {
    ExportLoad load;
    std::wstring curve1, curve2;
    std::int32_t link = 0, abscissa = 0, component = 0;
    ar >> load.type >> load.mode >> load.name >> load.part1 >> load.part2 >> curve1 >> curve2 >> link >> load.weight;
    Doubles(ar, load.vectors.data(), 12);
    ar >> abscissa >> component;
    Skip(ar, 6 + 18);  // stiffness to free angle, the elastic link's two matrices
    out.loads.push_back(load);
  }
  Doubles(ar, out.gravity.data(), 3);
  ar >> count;
  for (int i = 0; i < count; ++i) {
    std::array<double, 3> point{};
    Doubles(ar, point.data(), 3);
    out.trajectories.push_back(point);
  }
  ar >> count;
  for (int i = 0; i < count; ++i) {
    ExportCurve curve;
    ar >> curve.name >> curve.family;
    // A curve of family 2 has a position before its reference. One of family 4 has none, so its
    // next integer is already the reference and position stays at -1.
    if (curve.family >= 0 && curve.family <= 3) ar >> curve.position;
    ar >> curve.reference >> curve.flag >> curve.quantity >> curve.component;
    out.curves.push_back(curve);
  }
  ExportStudy& study = out.study;
  ar >> study.hypers >> study.motions >> study.positions >> study.comment >> study.name >> study.duration >> study.kind;
  // The motion records come first, although the count of hypers is read before that of motions.
  // Swapping the two loops would misread both lists, since their records differ in layout.
  for (int m = 0; m < study.motions; ++m) {
    std::int32_t component = 0, link = 0, kind = 0;
    std::wstring law;
    ar >> component >> link;
    Skip(ar, 2);
    ar >> law >> kind;
    Skip(ar, 1);
  }
  for (int h = 0; h < study.hypers; ++h) {
    std::int32_t component = 0, link = 0;
    ar >> component;
    Skip(ar, 1);
    ar >> link;
  }
  // The slice below relies on the file's position matching what the archive has consumed so far,
  // with nothing read ahead.
  const std::size_t meshStart = static_cast<std::size_t>(file.GetPosition());
  out.mesh = ReadMeshSection(ar);
  const std::size_t meshEnd = static_cast<std::size_t>(file.GetPosition());
  // The end is exclusive: a section from position 500 to 740 gives 240 bytes, 500 to 739.
  out.meshBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(meshStart),
                       bytes.begin() + static_cast<std::ptrdiff_t>(meshEnd));
  // Reported rather than checked, unlike in ReadSection, so the caller has to compare it with 0.
  out.bytesLeft = ar.Remaining();
  return out;
}

}  // namespace tvk_model_test
