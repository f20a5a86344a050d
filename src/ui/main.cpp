/*
 * Runs the application object and hands its exit code to the system.
 */
#include "ui/CVemtoApp.h"

int main(int argc, char** argv) {
    return vemto::CVemtoApp().run(argc, argv);
}
