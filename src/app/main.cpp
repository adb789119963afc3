/*
 * Process entry point that passes the arguments to Module1::Main and returns its exit code.
 */
#include "app/module1.h"

int main(int argc, char **argv)
{
    return Module1::Main(argc, argv);
}
