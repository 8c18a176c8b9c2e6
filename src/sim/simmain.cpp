// simmain.cpp - placeholder for the scenario runner tiltblox-sim.
int main() { return 0; }
