// Unit tests of vorta-run's pieces: command line, the refused line of a study file, answers to
// message boxes, CSV fields and the names read from a mechanism file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "cam_circles.h"
#include "host_callbacks.h"
#include "mechanism_names.h"
#include "options.h"
#include "results_table.h"
#include "shared/solverhost/study_file.h"
#include "shared/splines/curvefile.h"
#include "solver_library.h"

namespace vorta_run {
namespace {

namespace fs = std::filesystem;

// No --study is passed, so the study path comes from the mechanism path with its extension
// replaced, and study_given stays false to tell a derived path from one the user typed.
TEST(CommandLine, ReadsMechanismAndOptions) {
  const auto parsed = parse_command_line(
      {"m/slider.DAT", "--out", "r.csv", "--answer", "cancel", "--quiet", "--no-progress"});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->mechanism, "m/slider.DAT");
  EXPECT_EQ(parsed.options->study, "m/slider.vsc");
  EXPECT_FALSE(parsed.options->study_given);
  EXPECT_EQ(parsed.options->results, "r.csv");
  EXPECT_EQ(parsed.options->answer, AnswerPolicy::cancel);
  EXPECT_TRUE(parsed.options->quiet);
  EXPECT_FALSE(parsed.options->progress);
}

TEST(CommandLine, RefusesBadArgumentsWithStatusTwo) {
  // In order: no mechanism at all, two mechanisms, an option whose value is missing, a value
  // outside the known answers, and an unknown option. Each must leave options empty, so a caller
  // has to test it before use.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.DAT", "b.DAT"},
      {"a.DAT", "--out"},
      {"a.DAT", "--answer", "maybe"},
      {"a.DAT", "--frobnicate"},
  };
  for (const auto& arguments : cases) {
    const auto parsed = parse_command_line(arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exit_code, 2);
    EXPECT_NE(parsed.message.find("vorta-run: "), std::string::npos);
  }
}

// The form is joint=x,y,z,radius with an optional axis x,y,z after it. The joint name runs up to
// the equals sign and may hold a space. With four numbers the axis falls back to z, and with seven
// the given one is used, here 0,2,0 scaled to 0,1,0.
TEST(CamCircles, ReadFromTheCommandLine) {
  const auto parsed = parse_command_line({"c.DAT", "--cam-circle", "Came C=0,0.01,0,0.04",
                                          "--cam-circle", "D=1,2,3,0.5,0,2,0"});
  ASSERT_TRUE(parsed.options);
  ASSERT_EQ(parsed.options->cam_circles.size(), 2u);
  const CamCircle& first = parsed.options->cam_circles[0];
  EXPECT_EQ(first.joint, "Came C");
  EXPECT_EQ(first.centre[1], 0.01);
  EXPECT_EQ(first.radius, 0.04);
  EXPECT_EQ(first.axis[2], 1.0);
  // The axis is normalised.
  EXPECT_EQ(parsed.options->cam_circles[1].axis[1], 1.0);
  // An empty joint name, three numbers instead of four, a negative radius, an axis of zero length
  // that cannot be normalised, and a centre that is not a number.
  for (const char* bad : {"=0,0,0,1", "C=0,0,1", "C=0,0,0,-1", "C=0,0,0,1,0,0,0", "C=a,0,0,1"})
    EXPECT_FALSE(parse_cam_circle(bad)) << bad;
  // A circle the parser refuses must end the whole command line with status 2 instead of being
  // dropped.
  EXPECT_EQ(parse_command_line({"c.DAT", "--cam-circle", "C=1"}).exit_code, 2);
}

TEST(CamCircles, NearestPointOfTheCylinder) {
  // The circles are kept outside the contact function, which receives only an index and the block,
  // so this call has to come before the first query.
  set_cam_circles({*parse_cam_circle("C=1,0,0,0.5")});
  bloc_contact_came block{};
  // The axis runs along z through (1, 0). The query lies 2 from it in the y direction, so the
  // surface point is at y = 0.5, the normal is +y and the distance is 2 - 0.5 = 1.5. The z of 0.3
  // is carried over unchanged.
  const double query[3] = {1.0, 2.0, 0.3};
  std::memcpy(block.point, query, sizeof query);
  ASSERT_EQ(circle_cam_contact(0, &block), 1);
  const double point[3] = {block.point[0], block.point[1], block.point[2]};
  const double normal[3] = {block.normale[0], block.normale[1], block.normale[2]};
  const double distance = block.distance;
  EXPECT_NEAR(point[0], 1.0, 1e-15);
  EXPECT_NEAR(point[1], 0.5, 1e-15);
  EXPECT_NEAR(point[2], 0.3, 1e-15);
  EXPECT_NEAR(normal[1], 1.0, 1e-15);
  EXPECT_NEAR(distance, 1.5, 1e-15);
  // One circle is registered, so index 1 is past the end and the call reports 0, no contact.
  EXPECT_EQ(circle_cam_contact(1, &block), 0);
  // A point on the axis has no nearest point.
  const double on_axis[3] = {1.0, 0.0, 4.0};
  // Here x and y equal the centre's, so the radial offset has length zero and gives no direction
  // for a normal. The z of 4 changes nothing, as it lies along the axis.
  std::memcpy(block.point, on_axis, sizeof on_axis);
  EXPECT_EQ(circle_cam_contact(0, &block), 0);
}

TEST(CamCircles, RecordReadBackFromTheMechanismFile) {
  int32_t number = 0;
  // The expected values are those of the shipped example, so editing that mechanism means updating
  // this test. The joint is found by name, its number comes back through the last argument, and
  // the 4 passed in is found again in reference_came.
  const auto record = read_cam_record(TORVIK_SOURCE_DIR "/examples/eccentric-cam/eccentric-cam.DAT",
                                      "Came C", 4, number);
  ASSERT_TRUE(record);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(record->code_liaison_hote, 21);
  EXPECT_STREQ(record->nom_piece_1, "Came");
  EXPECT_STREQ(record->nom_piece_2, "Poussoir");
  const double centre_y = record->centre[1], axis_x_y = record->axes[0][1], roller = record->parametres[1];
  EXPECT_EQ(centre_y, 0.058);
  EXPECT_EQ(axis_x_y, 1.0);
  EXPECT_EQ(roller, 0.008);
  EXPECT_EQ(record->reference_came, 4);
  EXPECT_FALSE(read_cam_record(TORVIK_SOURCE_DIR "/examples/eccentric-cam/eccentric-cam.DAT",
                               "Pivot A", 0, number));
}

TEST(CommandLine, HelpStopsWithStatusZero) {
  // Help leaves options empty just as an error does, so only the exit code tells the two apart.
  const auto parsed = parse_command_line({"--help"});
  EXPECT_FALSE(parsed.options);
  EXPECT_EQ(parsed.exit_code, 0);
  EXPECT_EQ(parsed.message, usage_text());
}

TEST(CommandLine, StudyFileReplacesTheExtension) {
  // The dot in the folder name b.c must survive: only the extension of the last path component is
  // replaced. A name without an extension gets .vsc appended.
  EXPECT_EQ(study_file_of("a/b.c/four-bar.DAT"), "a/b.c/four-bar.vsc");
  EXPECT_EQ(study_file_of("plain"), "plain.vsc");
}

// The line of a study file the solver's reader stops at, for a model of 4 joints, mobility 1
// and hyperstatism 1, in the order it reads: kind, motion count, each motion's seven lines,
// positions, duration, then in static, mixed and dynamic studies the hyperstatic components.
TEST(StudyFile, TheFirstLineTheSolverRefusesIsFound) {
  using solver_host::StudyFileFault;
  // These are the seven lines of one motion. The second is the joint number and the last the curve
  // file.
  const std::string motion = "Uniforme\r\n2\r\n1\r\n 0\r\n 9.0E+001\r\n 0\r\nloi.crb\r\n";
  const std::string statique = "0x151\r\nStatique\r\n1\r\n" + motion + "10\r\n 1.0E+000\r\n";
  // Lines count from 1, and 0 goes with kNone. When the text ends too early, the line reported is
  // the one after the last: the bare 12-line prefix gives 13. Joint numbers run from 1 to 4, so
  // both 0 and 5 are refused. The kinematic case has an extra last line that is accepted because
  // reading stops after the duration.
  struct Case {
    std::string text;
    int line;
    StudyFileFault fault;
  } const cases[] = {
      {statique + "1\r\n4\r\n2\r\n 0\r\n", 0, StudyFileFault::kNone},
      {"0x151\r\nCin\xE9matique\r\n1\r\n" + motion + "10\r\n 1.0E+000\r\nnot read\r\n", 0,
       StudyFileFault::kNone},
      {"", 1, StudyFileFault::kUnreadable},
      {"0x151\r\n\r\n", 2, StudyFileFault::kUnreadable},
      {"0x151\r\nStatique\r\n2\r\n" + motion + motion, 3, StudyFileFault::kMotionCount},
      {"0x151\r\nStatique\r\n1\r\nUniforme\r\n5\r\n", 5, StudyFileFault::kJointNumber},
      {"0x151\r\nStatique\r\n1\r\nUniforme\r\n0\r\n", 5, StudyFileFault::kJointNumber},
      {"0x151\r\nStatique\r\n1\r\nUniforme\r\n2\r\n1\r\n 0\r\ndeux\r\n", 8, StudyFileFault::kUnreadable},
      {"0x151\r\nStatique\r\n1\r\n" + motion + "dix\r\n", 11, StudyFileFault::kUnreadable},
      {statique, 13, StudyFileFault::kUnreadable},
      {statique + "0\r\n", 13, StudyFileFault::kHyperstaticCount},
      {statique + "1\r\n7\r\n2\r\n 0\r\n", 14, StudyFileFault::kJointNumber},
      {statique + "1\r\n4\r\n2\r\n", 16, StudyFileFault::kUnreadable},
      // A decimal comma is read by no reader as its whole part.
      {"0x151\r\nStatique\r\n1\r\nUniforme\r\n2\r\n1\r\n 0,5\r\n", 7, StudyFileFault::kUnreadable},
      {"0x151\r\nStatique\r\n1\r\n" + motion + "1,0\r\n", 11, StudyFileFault::kUnreadable},
  };
  for (const Case& c : cases) {
    const solver_host::StudyFileProblem problem = solver_host::FindStudyFileProblem(c.text, 1, 1, 4);
    // The text is added to the failure message because the cases have no names of their own.
    EXPECT_EQ(problem.line, c.line) << c.text;
    EXPECT_EQ(problem.fault, c.fault) << c.text;
  }
}

TEST(MessageBoxes, ButtonsFollowTheAddInsChoice) {
  struct Case {
    int32_t codes;
    std::vector<MessageAnswer> buttons;
  };
  // The codes are flags added together, and a flag's effect depends on its neighbours: 2 adds
  // Cancel beside 1 or beside 8 + 16, turns 64 into Abort, Retry, Ignore, and alone leaves just
  // OK. The vectors are compared in order, so the position of each button counts too.
  const Case cases[] = {
      {64, {answer_ok}},
      {1 + 4, {answer_ok}},
      {1 + 2, {answer_ok, answer_cancel}},
      {8 + 16, {answer_yes, answer_no}},
      {8 + 16 + 2, {answer_yes, answer_no, answer_cancel}},
      {64 + 2, {answer_abort, answer_retry, answer_ignore}},
      // The solver's sliding-stop warning names [Ignorer]: Abort and Ignore, never OK alone.
      {64 + 256, {answer_abort, answer_ignore}},
      {2, {answer_ok}},
      {1024, {answer_yes, answer_no, answer_yes_to_all}},
      {2048, {answer_yes, answer_no, answer_no_to_all}},
  };
  for (const auto& c : cases) EXPECT_EQ(box_buttons(c.codes), c.buttons) << c.codes;
}

TEST(MessageBoxes, PolicyTakesTheNamedButtonOrTheDefault) {
  const std::vector<MessageAnswer> ok_cancel = {answer_ok, answer_cancel};
  EXPECT_EQ(answer_for(AnswerPolicy::default_button, ok_cancel), answer_ok);
  EXPECT_EQ(answer_for(AnswerPolicy::cancel, ok_cancel), answer_cancel);
  // A box without a Yes button cannot give that answer, so the policy falls back to the default,
  // here OK, the first button.
  EXPECT_EQ(answer_for(AnswerPolicy::yes, ok_cancel), answer_ok);
  EXPECT_EQ(answer_for(AnswerPolicy::no, {answer_yes, answer_no}), answer_no);
}

TEST(MessageBoxes, HostAnswersPrintsAndKeepsTheText) {
  std::ostringstream out;
  // The callbacks are called without a host argument, yet their effects show up in this object, so
  // it must be constructed before them and still be alive when they run.
  TerminalHost host(AnswerPolicy::cancel, out, ".");
  // Code 64 offers only OK, so the cancel policy still answers OK. The leading carriage return is
  // dropped, while the one inside the next message becomes a newline.
  EXPECT_EQ(TerminalHost::on_message("\rChoix des composantes hyperstatiques incorrect.", 256, 64, 0),
            answer_ok);
  EXPECT_EQ(TerminalHost::on_message("Non convergence\rPosition 3", 258, 1 + 2, 0), answer_cancel);
  ASSERT_EQ(host.messages().size(), 2u);
  EXPECT_EQ(host.messages()[0], "Choix des composantes hyperstatiques incorrect.");
  EXPECT_EQ(host.messages()[1], "Non convergence\nPosition 3");
  // The second argument picks the word: 256 prints as warning and 258 as information. The button
  // actually answered closes the line in brackets.
  EXPECT_EQ(out.str(),
            "vorta-run: warning: Choix des composantes hyperstatiques incorrect. [OK]\n"
            "vorta-run: information: Non convergence\nPosition 3 [Cancel]\n");
}

courbe_struct curve_request(int32_t request, const char* file, double abscissa) {
  courbe_struct block{};
  block.requete = request;
  // Copying at most one byte less than the field keeps the zero from the block's initialisation as
  // terminator, even for a name that fills it.
  std::strncpy(block.fichier, file, sizeof block.fichier - 1);
  block.abscisse = abscissa;
  block.unite_abscisse = 4;  // time
  block.unite_ordonnee = 0;  // angle
  return block;
}

TEST(Curves, LoadsAndEvaluatesCurveFilesInSiUnits) {
  stavelo::CurveFileData data;
  data.kind = SPL_NONE;
  data.x = {0.0, 1.0, 2.0};
  // The shipped unit file reads an angle curve without a unit line in degrees: the solver
  // gets radians.
  data.y = {0.0, 90.0, 180.0};
  // The file goes to the current directory under a relative name, and the host below is given that
  // same directory so that it can find it.
  ASSERT_TRUE(stavelo::WriteCurveFile(L"rampe.crb", data));
  std::ostringstream out;
  TerminalHost host(AnswerPolicy::default_button, out, fs::current_path().string());
  courbe_struct block = curve_request(0, "rampe.crb", 0.0);
  ASSERT_EQ(TerminalHost::on_curve(&block), 1) << out.str();
  // The load request stores a reference in the block. The evaluations below reuse the same block,
  // so the reference travels with it.
  EXPECT_EQ(block.reference, 1);
  block.requete = 1;
  block.abscisse = 0.5;
  ASSERT_EQ(TerminalHost::on_curve(&block), 1);
  // Halfway between 0 and 90 degrees the value is 45 degrees, or pi/4. The second value is the
  // slope, 90 degrees per unit of time, or pi/2.
  EXPECT_NEAR(block.valeur_1, std::numbers::pi / 4, 1e-12);
  EXPECT_NEAR(block.valeur_2, std::numbers::pi / 2, 1e-12);
  // The curve ends at 2, so 3 and 4 are both outside. Each call still returns 1, but the exact
  // output check shows that only the first one prints the message.
  block.abscisse = 3.0;
  EXPECT_EQ(TerminalHost::on_curve(&block), 1);
  block.abscisse = 4.0;
  EXPECT_EQ(TerminalHost::on_curve(&block), 1);
  EXPECT_EQ(out.str(), "vorta-run: rampe.crb : Point hors du domaine de définition [abs = 3.000]\n");
  block.requete = 2;
  EXPECT_EQ(TerminalHost::on_curve(&block), 1);
}

TEST(Curves, MissingFilesAndUnknownRequestsFail) {
  std::ostringstream out;
  TerminalHost host(AnswerPolicy::default_button, out, ".");
  courbe_struct empty = curve_request(0, "", 0.0);
  EXPECT_EQ(TerminalHost::on_curve(&empty), 0);
  courbe_struct missing = curve_request(0, "absente.crb", 0.0);
  EXPECT_EQ(TerminalHost::on_curve(&missing), 0);
  // Request 1 needs a curve loaded earlier. This block never went through request 0 and its
  // reference is still zero, so evaluation fails.
  courbe_struct unloaded = curve_request(1, "absente.crb", 0.0);
  EXPECT_EQ(TerminalHost::on_curve(&unloaded), 0);
  courbe_struct unknown = curve_request(7, "absente.crb", 0.0);
  EXPECT_EQ(TerminalHost::on_curve(&unknown), 0);
}

TEST(MessageBoxes, TextsAreConvertedFromWindows1252) {
  // The single byte E9 is é in Windows-1252. The hexadecimal escape ends at the parenthesis, which
  // is not a hex digit.
  EXPECT_EQ(message_text("Fichier de conditions initiales incorrect (Mobilit\xE9)"),
            "Fichier de conditions initiales incorrect (Mobilité)");
}

TEST(Csv, FieldsAreQuotedOnlyWhenNeeded) {
  // Spaces, dots and brackets need no quotes. A comma or a quote does, and inner quotes are
  // doubled.
  EXPECT_EQ(csv_field("Pivot A.q1 [rad]"), "Pivot A.q1 [rad]");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
  EXPECT_EQ(csv_field("dit \"x\""), "\"dit \"\"x\"\"\"");
}

TEST(Csv, NumbersRoundTripInTheCLocale) {
  EXPECT_EQ(csv_number(0.1), "0.1");
  EXPECT_EQ(csv_number(-2.5e-12), "-2.5e-12");
  // Equality is exact on purpose: enough digits must be written for 1/3 to parse back to the same
  // double.
  EXPECT_EQ(std::stod(csv_number(1.0 / 3.0)), 1.0 / 3.0);
}

TEST(Csv, HeaderNamesEveryColumnWithItsUnit) {
  MechanismNames names{{"Bati", "Piston"}, {"Glissière"}, {"Poids"}};
  std::ostringstream out;
  ResultsTable table(out, names, true, false);
  table.write_header();
  const std::string header = out.str();
  EXPECT_EQ(header.rfind("t [s],Bati.rx [rad],", 0), 0u);
  EXPECT_NE(header.find(",Piston.ax [m/s2],"), std::string::npos);
  EXPECT_NE(header.find(",Glissière.q4 [m],"), std::string::npos);
  EXPECT_NE(header.find(",Glissière.Mz [N.m],"), std::string::npos);
  EXPECT_EQ(header.find("Poids"), std::string::npos);
  // The time column comes first, so each later column adds one comma: 18 for each of the two parts
  // and 31 for the joint, 67 in all. The count relies on names that hold no comma themselves.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 2 * 18 + 31);
}

TEST(MechanismNames, ReadsTheExamplesNamesInOrder) {
  const auto names = read_mechanism_names(TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.DAT");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->parts, (std::vector<std::string>{"Bati", "Manivelle", "Bielle", "Piston"}));
  EXPECT_EQ(names->joints, (std::vector<std::string>{"Pivot A", "Pivot B", "Pivot C", "Glissière D"}));
  EXPECT_TRUE(names->loads.empty());
}

TEST(MechanismNames, MissingFileOrCountsGiveNothing) {
  EXPECT_FALSE(read_mechanism_names("no-such-file.DAT"));
  // The study file exists but does not hold the counts of a mechanism file, so this covers the
  // failure after a successful open.
  EXPECT_FALSE(read_mechanism_names(TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.vsc"));
}

TEST(SolverLibrary, VersionRuleTestsMajorAndPatchApart) {
  EXPECT_TRUE(version_accepted({4, 0, 1, 0}));
  EXPECT_FALSE(version_accepted({3, 9, 9, 0}));
  // 4.5.0 sorts after the accepted 4.0.1 but is refused, because the third number is tested by
  // itself and 0 is too low whatever the second one is.
  EXPECT_FALSE(version_accepted({4, 5, 0, 0}));
  // The library is looked for in the lib folder next to the executable's own bin folder.
  EXPECT_EQ(library_beside("/opt/torvik/bin/vorta-run"), "/opt/torvik/lib/libvorta64.so");
}

}  // namespace
}  // namespace vorta_run
