# Sourced by the checks that read back the result file of a study computed in the CAD program:
# its header checked, its records handed to awk as numbers (after cadhost-run.sh).
# study_results KIND COUNT: the study folder's one result file in $results, its header that of
# COUNT records of study kind KIND (0 geometric, 1 kinematic, 2 static, 3 mixed, 4 dynamic).
study_results() {
  results=$(ls ./\{*\}/*.trs 2>/dev/null)
  [ "$(echo "$results" | wc -w)" = 1 ] || fail "not one result file: $results" out.txt err.txt
  header=$(od -A n -t d4 -N 16 "$results" | xargs)
  # Record count, stamp, study kind, magic.
  echo "$header" | awk -v kind="$1" -v count="$2" '{ exit !($1 == count && $3 == kind && $4 == 210206) }' ||
    fail "header of $results: $header, not $2 records of kind $1"
}
# record_values: the numbers of the records, one a line. A record is its parameter (the
# position's index, or its time in the timed kinds), then the solver's records of every part
# (34 numbers: angles, centre, angular velocity, velocity, ..., kinetic energy last), link
# (40) and, in kinds 2 to 4, load (13: two points, force, moment, power).
record_values() { od -A n -v -t f8 -j 16 "$results" | tr -s ' ' '\n' | sed '/^$/d'; }
# The awk functions that read one number of a record k (from 0) out of record_values, given
# -v parts=P -v links=L -v loads=F: a field of the i-th part, link or load (from 0) and the
# parameter; records holds their count once the input is read.
record_fields='
function size() { return 1 + 34 * parts + 40 * links + 13 * loads }
function parameter(k) { return v[k * size()] }
function part(k, i, field) { return v[k * size() + 1 + 34 * i + field] }
function joint(k, i, field) { return v[k * size() + 1 + 34 * parts + 40 * i + field] }
function load(k, i, field) { return v[k * size() + 1 + 34 * parts + 40 * links + 13 * i + field] }
function abs(x) { return x < 0 ? -x : x }
{ v[NR - 1] = $1; records = NR / size() }
'
