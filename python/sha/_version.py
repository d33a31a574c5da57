# The library's version: the project version in CMakeLists.txt (a test
# keeps the two equal).
__version__ = "1.1.0"
