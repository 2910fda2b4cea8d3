The answer 0x300 is read as 0: the x ends the hexadecimal number. With the
controller at 0 it is accepted.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img --base 0
@stdin
0x300


1


exit
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SETUP 306x4     
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: \
@stderr
@status 0
