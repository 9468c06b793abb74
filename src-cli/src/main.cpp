// Entry point placeholder; the front end replaces it.
int main() { return 0; }
