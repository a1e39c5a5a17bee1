// Line-by-line access to a mechanism text file: labels found at the start of lines, the value
// after a line's colon, numbers, vectors and labelled triples, each failure naming its line.
#pragma once

#include <array>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorta {

// A file that ends too early or holds a line that cannot be read; `ligne` is 1-based, 0 when
// the fault belongs to no line.
class Terreur_dat : public std::runtime_error {
public:
    Terreur_dat(int ligne, const std::string& raison) : std::runtime_error(raison), ligne(ligne) {}
    int ligne;
};

// The value of a line: the text after its first ':' with the leading ':' and blanks removed and
// the trailing blanks dropped; empty when the line has no ':'.
std::string valeur_ligne(const std::string& ligne);

// The words of a text, split at blanks.
std::vector<std::string> mots(const std::string& texte);

// Reads lines with CR LF or LF ends alike (the CR is dropped) and keeps their numbers.
class Tsource_dat {
public:
    explicit Tsource_dat(std::istream& flux) : flux_(flux) {}

    // Reads the next line; throws when the file has no more lines. `attendu` names what the
    // reader was looking for, for the message.
    const std::string& ligne_suivante(const std::string& attendu);
    // Reads the next line into `ligne()`; false, with nothing thrown, at the end of the file.
    bool ligne_suivante_ou_fin();
    // Makes the next read give the current line again, with its number.
    void relit_ligne() { relue_ = true; }

    // Reads lines until one starts with `libelle` (byte for byte, with case) and returns it.
    const std::string& saute_a(const std::string& libelle);

    // Reads lines until one starts with one of the labels; returns the index of that label.
    std::size_t saute_a_un_de(const std::vector<std::string>& libelles);

    const std::string& ligne() const { return ligne_; }
    int numero_ligne() const { return numero_; }

    // Throws a failure naming the current line.
    [[noreturn]] void echec(const std::string& raison) const;

    // A number: the leading expression of `texte` (a unit written after it is ignored). A text
    // with no leading expression, or with a comma, is refused.
    double nombre(const std::string& texte) const;
    // Three numbers from the first three words of `texte`.
    std::array<double, 3> vecteur(const std::string& texte) const;
    // Three numbers, each the first word after the next ':' of the current line.
    std::array<double, 3> triplet_libelle() const;
    // A count: a number rounded to the nearest integer, halves upward; never negative.
    int compte(const std::string& texte) const;

private:
    std::istream& flux_;
    std::string ligne_;
    int numero_ = 0;
    bool relue_ = false;
};

}  // namespace vorta
