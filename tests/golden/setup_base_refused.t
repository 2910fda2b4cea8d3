Base addresses that are not hexadecimal or not a multiple of 10 hex are
refused with one message each; 3f0 is taken where the controller answers.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img --base 3f0
@stdin
305
XYZ
3f0


1


exit
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: Hexadecimal base address of controller I/O ports [300]: Hexadecimal base address of controller I/O ports [300]: 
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
\aMust be a multiple of 10 hex (0, 10, 20, etc.)
\aMust be a multiple of 10 hex (0, 10, 20, etc.)
@status 0
