/* The physical floor: brewstack's 596 bytes in one write(2), from C. */
#include <unistd.h>

/* Hands a fixed text straight to the kernel, with no stdio buffer between, and tells by exit
   status whether all of it was accepted. */
static const char transcript[] =
    "Welcome to Brimwell Coffee!\n"
    "You ordered: Cup of decaf coffee\n"
    "cost of the drink is: $2\n\n"
    "You ordered: Cup of decaf coffee, with whipped cream\n"
    "cost of the drink is: $3\n\n"
    "You ordered: Shot of espresso\n"
    "cost of the drink is: $3\n\n"
    "You ordered: Shot of espresso, with milk\n"
    "cost of the drink is: $5\n\n"
    "You ordered: Shot of espresso, with milk, with chocolate syrup\n"
    "cost of the drink is: $6\n\n"
    "You ordered: Shot of espresso, with milk, with chocolate syrup, with "
    "whipped cream\n"
    "cost of the drink is: $7\n\n"
    "You ordered: Shot of espresso, with milk, with chocolate syrup, with "
    "whipped cream\n"
    "cost of the drink is: $7\n\n";

int main(void) {
  /* The 1 taken off is the literal's terminating NUL; the signed type matches write's result,
     which is -1 on error. */
  const ssize_t size = (ssize_t)(sizeof transcript - 1);
  /* A short write also exits 1, with no retry. */
  return write(STDOUT_FILENO, transcript, (size_t)size) == size ? 0 : 1;
}
