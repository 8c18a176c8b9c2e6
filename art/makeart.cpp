// makeart.cpp - placeholder for the picture generator.
int main() { return 0; }
