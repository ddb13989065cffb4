// A program that links Qt's GUI library, for the application-type test.
#include <QGuiApplication>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  return 0;
}
