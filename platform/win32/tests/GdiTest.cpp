int dummyGdi;
