Standard input ends while the drive selection menu waits: the program says
so and ends with status 2 instead of showing the menu for ever.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SETUP 306x4     
Enter drive selection code for unit 0: \
@stderr
\aEnd of input
@status 2
